#include <FitToScreen.h>

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A dialog taller than the screen: rows of labels over an OK button.
void fillTall(QDialog &dialog, int rows)
{
    auto *layout = new QVBoxLayout(&dialog);
    auto *content = new QWidget;
    auto *inner = new QVBoxLayout(content);
    for (int i = 0; i < rows; ++i)
        inner->addWidget(new QLabel(QStringLiteral("Wiersz %1").arg(i)));
    layout->addWidget(content);
    layout->addWidget(new QPushButton(QStringLiteral("OK")));
}

} // namespace

// A window placed partly off the screen (by its owner, or a window manager centring it over a
// taller window) is moved so that its title bar and its buttons can be reached; where it was
// placed whole, it stays.
TEST(FitDialogToScreen, TheWindowOpensWholeOnTheScreenAndItsButtonsInView)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case
    {
        QPoint placed;
        bool staysThere;
    };
    const Case cases[] = {{QPoint(area.left() - 40, area.top() - 30), false},
                          {QPoint(area.right() - 20, area.bottom() - 20), false},
                          {QPoint(area.left() + 5, area.top() + 5), true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.placed.x() << "," << c.placed.y());
        QDialog dialog;
        fillTall(dialog, 200);
        fitDialogToScreen(&dialog);
        dialog.move(c.placed);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::qWaitFor([&] { return area.contains(dialog.frameGeometry()); }, 5000);
        EXPECT_TRUE(area.contains(dialog.frameGeometry()))
            << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y() << " "
            << dialog.frameGeometry().width() << "x" << dialog.frameGeometry().height();
        if (c.staysThere) {
            EXPECT_EQ(dialog.frameGeometry().topLeft(), c.placed);
        }
        auto *ok = dialog.findChild<QPushButton *>();
        EXPECT_TRUE(area.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
    }
}
