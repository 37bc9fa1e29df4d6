/*
 * Builds the issuer editor and the customer editor in turn and checks each against the same size
 * limit at two moments: its minimum before it is shown, and its actual size afterwards. Only then
 * is the OK button looked up and its rectangle compared with the window's, since the layout places
 * it when the window is shown.
 */
#include "PartiesUiFixture.h"

#include <TFormPurchaser.h>
#include <TFormVendor.h>

#include <QAbstractButton>
#include <QDir>
#include <QScrollArea>

#include <functional>
#include <memory>

namespace {

using SmallScreen = PartiesUiTest;

// The free area of a 1024 x 768 screen under a window frame and a panel.
const QSize kSmallScreen(1024, 768 - 40);

} // namespace

// The issuer and customer editors are taller and wider than a small screen: they still fit
// it, their fields scroll, and their OK buttons stay whole inside the window.
TEST_F(SmallScreen, PartyEditorsFitA1024By768ScreenWithTheirButtonsInView)
{
    const struct
    {
        const char *name;
        const char *ok;
        // The string belongs to the loop body and is declared before the form, so it outlives the
        // window that was given it by reference.
        std::function<std::unique_ptr<QWidget>(QString &)> make;
    } cases[] = {
        {"TFormVendor", "btnOK",
         [this](QString &ident) {
             return std::make_unique<TFormVendor>(nullptr, configuration.get(), nullptr,
                                                  ini.get(), ident);
         }},
        {"TFormPurchaser", "btnOk",
         [this](QString &ident) {
             return std::make_unique<TFormPurchaser>(nullptr, configuration.get(), nullptr,
                                                     ini.get(), ident);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString ident;
        std::unique_ptr<QWidget> form = c.make(ident);
        // Takes the larger value in each direction: a hint of 900 x 700 with a set minimum of 1000
        // x 600 gives 1000 x 700. A window cannot shrink below this, so it has to fit before
        // resizing makes sense.
        const QSize minimum = form->minimumSizeHint().expandedTo(form->minimumSize());
        EXPECT_LE(minimum.width(), kSmallScreen.width());
        EXPECT_LE(minimum.height(), kSmallScreen.height());
        // Cuts only the side that is too long: 1300 x 700 becomes 1024 x 700.
        form->resize(form->size().boundedTo(kSmallScreen));
        form->show();
        EXPECT_LE(form->width(), kSmallScreen.width());
        EXPECT_LE(form->height(), kSmallScreen.height());
        ASSERT_NE(form->findChild<QScrollArea *>(), nullptr);
        auto *ok = form->findChild<QAbstractButton *>(QString::fromLatin1(c.ok));
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(ok->isVisible());
        // A button's own position is relative to its direct parent, so it is mapped to the form
        // before the two rectangles can be compared.
        const QRect okArea(ok->mapTo(form.get(), QPoint(0, 0)), ok->size());
        EXPECT_TRUE(form->rect().contains(okArea))
            << okArea.x() << "," << okArea.y() << " " << okArea.width() << "x" << okArea.height()
            << " in " << form->width() << "x" << form->height();
        const QString shots = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            form->grab().save(QDir(shots).filePath(QString::fromLatin1(c.name) + "-1024.png"));
    }
}
