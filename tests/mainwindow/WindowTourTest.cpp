#include "MainWindowFixture.h"

#include <LayoutSettled.h>
#include <TDBGridTav.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

namespace {

// The smallest screen the program is made for.
const QSize kScreen(1024, 768);

// The text a caption shows: mnemonic markers dropped, rich text as plain, one entry a line.
QStringList shownLines(QString text, bool rich)
{
    if (rich) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    } else {
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        text.remove(QLatin1Char('&'));
        text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    }
    return text.split(QLatin1Char('\n'));
}

int textWidth(const QWidget *widget, const QString &text, bool rich = false)
{
    const QFontMetrics metrics = widget->fontMetrics();
    int widest = 0;
    for (const QString &line : shownLines(text, rich))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

QString describe(const QWidget *widget)
{
    QString name = widget->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(widget->metaObject()->className());
    for (const QWidget *p = widget->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_"))) {
            name = p->objectName() + QLatin1Char('/') + name;
            break;
        }
    return name;
}

// A widget that is a working part of a compound control (a combo box's list, a spin box's
// editor, a scroll bar, a grid's cells) rather than a control laid out on a window.
bool isPartOfControl(const QWidget *widget, const QWidget *root)
{
    for (const QWidget *p = widget->parentWidget(); p && p != root; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p)
            || qobject_cast<const QTabBar *>(p) || qobject_cast<const QCalendarWidget *>(p)
            || qobject_cast<const QAbstractItemView *>(p) || qobject_cast<const QTextEdit *>(p)
            || qobject_cast<const QPlainTextEdit *>(p) || qobject_cast<const QLineEdit *>(p)
            || qobject_cast<const QAbstractButton *>(p))
            return true;
    }
    return false;
}

// A column title that is a database column's name rather than a word for people: capitals,
// digits and underscores. The few abbreviations that are the readable title themselves pass.
bool isRawFieldName(const QString &title)
{
    static const QRegularExpression raw(QStringLiteral("^[A-Z][A-Z0-9_]+$"));
    static const QStringList words{
        QStringLiteral("VAT"),   QStringLiteral("NIP"),   QStringLiteral("REGON"),
        QStringLiteral("PESEL"), QStringLiteral("KRS"),   QStringLiteral("BDO"),
        QStringLiteral("IBAN"),  QStringLiteral("SWIFT"), QStringLiteral("GTIN"),
        QStringLiteral("CN"),    QStringLiteral("PKOB"),  QStringLiteral("PKD"),
        QStringLiteral("EAN"),   QStringLiteral("GTU"),   QStringLiteral("KP"),
        QStringLiteral("WZ"),    QStringLiteral("VIN")};
    return raw.match(title).hasMatch() && !words.contains(title);
}

// Everything a person cannot read or reach on one window as it stands now: captions cut
// short, controls over each other or outside the box that holds them, a window larger than
// the screen, a scroll area that must be scrolled sideways, a grid titled by column names.
QStringList layoutFaults(QWidget *window)
{
    QStringList faults;
    const QRect screen = window->screen()->availableGeometry();
    if (window->isWindow() && !screen.contains(window->frameGeometry()))
        faults << QStringLiteral("the window (%1x%2 at %3,%4) is not whole on the %5x%6 screen")
                      .arg(window->frameGeometry().width())
                      .arg(window->frameGeometry().height())
                      .arg(window->frameGeometry().x())
                      .arg(window->frameGeometry().y())
                      .arg(screen.width())
                      .arg(screen.height());

    QList<QWidget *> shown;
    for (QWidget *widget : window->findChildren<QWidget *>())
        if (widget->isVisible() && !widget->isWindow() && !isPartOfControl(widget, window))
            shown << widget;

    for (QWidget *widget : shown) {
        const QString name = describe(widget);
        const auto cut = [&](const QString &caption, int needed, int room) {
            faults << QStringLiteral("%1: \"%2\" is cut (needs %3 px, has %4)")
                          .arg(name, caption)
                          .arg(needed)
                          .arg(room);
        };
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            const bool rich
                = label->textFormat() == Qt::RichText
                  || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            if (!label->text().trimmed().isEmpty() && !label->wordWrap()) {
                const int needed = textWidth(label, label->text(), rich);
                const int room = label->contentsRect().width() - 2 * label->margin();
                // The advance counts the blank after the last letter, which is not drawn.
                if (needed > room + 1)
                    cut(label->text(), needed, room);
            }
        } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
            if (!check->text().isEmpty()) {
                QStyleOptionButton option;
                option.initFrom(check);
                const int room = check->style()
                                     ->subElementRect(QStyle::SE_CheckBoxContents, &option, check)
                                     .width();
                if (textWidth(check, check->text()) > room)
                    cut(check->text(), textWidth(check, check->text()), room);
            }
        } else if (auto *radio = qobject_cast<QRadioButton *>(widget)) {
            if (!radio->text().isEmpty()) {
                QStyleOptionButton option;
                option.initFrom(radio);
                const int room
                    = radio->style()
                          ->subElementRect(QStyle::SE_RadioButtonContents, &option, radio)
                          .width();
                if (textWidth(radio, radio->text()) > room)
                    cut(radio->text(), textWidth(radio, radio->text()), room);
            }
        } else if (auto *push = qobject_cast<QPushButton *>(widget)) {
            if (!push->text().isEmpty()) {
                QStyleOptionButton option;
                option.initFrom(push);
                const int room = push->style()
                                     ->subElementRect(QStyle::SE_PushButtonContents, &option, push)
                                     .width();
                int needed = textWidth(push, push->text());
                if (!push->icon().isNull())
                    needed += push->iconSize().width() + 4;
                if (needed > room)
                    cut(push->text(), needed, room);
            }
        } else if (auto *tool = qobject_cast<QToolButton *>(widget)) {
            if (!tool->text().isEmpty() && tool->toolButtonStyle() != Qt::ToolButtonIconOnly
                && (tool->toolButtonStyle() != Qt::ToolButtonFollowStyle || tool->icon().isNull())
                && tool->width() < tool->sizeHint().width() - 2)
                cut(tool->text(), tool->sizeHint().width(), tool->width());
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            if (!combo->currentText().isEmpty()) {
                QStyleOptionComboBox option;
                option.initFrom(combo);
                option.editable = combo->isEditable();
                const int room = combo->style()
                                     ->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, combo)
                                     .width()
                                 - (combo->isEditable() ? 4 : 0);
                if (textWidth(combo, combo->currentText()) > room)
                    cut(combo->currentText(), textWidth(combo, combo->currentText()), room);
            }
        } else if (auto *date = qobject_cast<QDateTimeEdit *>(widget)) {
            if (auto *editor = date->findChild<QLineEdit *>()) {
                const int needed = textWidth(editor, editor->text()) + 4;
                if (needed > editor->width())
                    cut(editor->text(), needed, editor->width());
            }
        } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
            if (!group->title().trimmed().isEmpty()) {
                QStyleOptionGroupBox option;
                option.initFrom(group);
                option.text = group->title();
                option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
                if (group->isCheckable())
                    option.subControls |= QStyle::SC_GroupBoxCheckBox;
                QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                             QStyle::SC_GroupBoxLabel, group);
                // Leading blanks leave room on the caption line for a switch; only the
                // letters must stay clear.
                const QString caption = group->title();
                qsizetype lead = 0;
                while (lead < caption.size() && caption.at(lead).isSpace())
                    ++lead;
                const QString blanks = caption.left(lead);
                title.setLeft(title.left() + group->fontMetrics().horizontalAdvance(blanks));
                if (title.right() > group->width())
                    cut(group->title(), title.right(), group->width());
                for (QWidget *inside : group->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                    if (inside->isVisible() && inside->geometry().intersects(title))
                        faults << QStringLiteral("%1 lies over the title \"%2\"")
                                      .arg(describe(inside), group->title().trimmed());
            }
        } else if (auto *grid = qobject_cast<QTableView *>(widget)) {
            QAbstractItemModel *model = grid->model();
            for (int column = 0; model && column < model->columnCount(); ++column) {
                if (grid->isColumnHidden(column))
                    continue;
                const QString title = model->headerData(column, Qt::Horizontal).toString();
                if (isRawFieldName(title))
                    faults
                        << QStringLiteral("%1: column title %2 is a field name").arg(name, title);
                // A title is whole when its text and the header's margins fit its column.
                QHeaderView *header = grid->horizontalHeader();
                const int margin
                    = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
                const int needed = textWidth(header, title) + 2 * margin;
                if (header->isVisible() && !title.isEmpty()
                    && header->sectionSize(column) < needed)
                    faults << QStringLiteral("%1: column title \"%2\" is cut (needs %3 px, has %4)")
                                  .arg(name, title)
                                  .arg(needed)
                                  .arg(header->sectionSize(column));
            }
        } else if (auto *scroll = qobject_cast<QScrollArea *>(widget)) {
            if (scroll->horizontalScrollBar()->maximum() > 0)
                faults << QStringLiteral("%1 must be scrolled sideways (%2 px more)")
                              .arg(name)
                              .arg(scroll->horizontalScrollBar()->maximum());
        }

        // Whole inside the control that holds it, unless that is a scrolled view.
        QWidget *parent = widget->parentWidget();
        const bool scrolled
            = parent && parent->objectName() == QLatin1String("qt_scrollarea_viewport");
        if (parent && !scrolled
            && !parent->rect().adjusted(-1, -1, 1, 1).contains(widget->geometry()))
            faults << QStringLiteral("%1 (%2,%3 %4x%5) reaches out of %6 (%7x%8)")
                          .arg(name)
                          .arg(widget->x())
                          .arg(widget->y())
                          .arg(widget->width())
                          .arg(widget->height())
                          .arg(describe(parent))
                          .arg(parent->width())
                          .arg(parent->height());
    }

    // Controls side by side in one box never cover each other.
    for (QWidget *widget : shown) {
        if (widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        for (QWidget *other : shown) {
            if (other <= widget || other->parentWidget() != widget->parentWidget()
                || other->objectName().startsWith(QLatin1String("qt_")))
                continue;
            const QRect common = widget->geometry().intersected(other->geometry());
            if (common.width() > 2 && common.height() > 2)
                faults
                    << QStringLiteral("%1 and %2 overlap").arg(describe(widget), describe(other));
        }
    }
    return faults;
}

// Where a test that needs the smallest screen runs.
enum class SmallestScreen { Here, RanInChild, Unavailable };

// A screen at least 1024 x 768 runs the test here. On a smaller one under the offscreen
// platform the test runs again, alone, in a child whose screen is 1024 x 768, and its result is
// this test's; under another platform it cannot run.
SmallestScreen onTheSmallestScreen(const QWidget *window)
{
    const QRect screen = window->screen()->availableGeometry();
    if (screen.width() >= kScreen.width() && screen.height() >= kScreen.height())
        return SmallestScreen::Here;
    if (qEnvironmentVariableIsSet("GARVANTO_TOUR_CHILD")) {
        ADD_FAILURE() << "the child's screen is " << screen.width() << "x" << screen.height();
        return SmallestScreen::RanInChild;
    }
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        return SmallestScreen::Unavailable;
    QTemporaryDir config;
    EXPECT_TRUE(config.isValid());
    const QString file = config.filePath(QStringLiteral("screen.json"));
    QFile json(file);
    EXPECT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(QStringLiteral("{\"screens\": [{\"name\": \"small\", \"x\": 0, \"y\": 0, "
                              "\"width\": %1, \"height\": %2, \"logicalDpi\": 96, "
                              "\"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                   .arg(kScreen.width())
                   .arg(kScreen.height())
                   .toUtf8());
    json.close();
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QString::fromUtf8(test->test_suite_name()) + QLatin1Char('.')
                         + QString::fromUtf8(test->name());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       QStringLiteral("offscreen:configfile=") + file);
    environment.insert(QStringLiteral("GARVANTO_TOUR_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + name});
    EXPECT_TRUE(child.waitForFinished(600000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    return SmallestScreen::RanInChild;
}

// Set GARVANTO_SCREENSHOT_DIR to keep a picture of every window and tab the tour meets.
void keepScreenshot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QString file = name;
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("_"));
    widget->grab().save(QDir(folder).filePath(file + QStringLiteral(".png")));
}

// The pages of every tab control of a window, each made current in turn; `visit` is told the
// path of titles that leads to it.
void visitPages(QWidget *root, const QString &path,
                const std::function<void(const QString &)> &visit)
{
    visit(path);
    for (QTabWidget *tabs : root->findChildren<QTabWidget *>()) {
        if (!tabs->isVisible())
            continue;
        // Nested tab controls are visited from their own page.
        bool nested = false;
        for (QWidget *p = tabs->parentWidget(); p && p != root; p = p->parentWidget())
            nested = nested || qobject_cast<QTabWidget *>(p);
        if (nested)
            continue;
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == was || !tabs->isTabVisible(i) || !tabs->isTabEnabled(i))
                continue;
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            visitPages(tabs->widget(i), path + QLatin1String(" > ") + tabs->tabText(i), visit);
        }
        tabs->setCurrentIndex(was);
        QApplication::processEvents();
    }
}

// Every page of a window's tab controls within scope (the window itself, or one tab of the
// main window), each looked at as the whole window stands then.
QStringList windowFaults(QWidget *window, QWidget *scope, const QString &name)
{
    QStringList faults;
    QSet<QString> seen;
    visitPages(scope, name, [&](const QString &path) {
        keepScreenshot(window, path);
        for (const QString &fault : layoutFaults(window))
            if (!seen.contains(fault)) {
                seen.insert(fault);
                faults << path + QStringLiteral(": ") + fault;
            }
    });
    return faults;
}

// Buttons the tour leaves alone: those that reach a network service, hand a file or page to
// another program, remove records, or end the program. Everything else a tab shows is
// pressed, and every window it opens is looked at and closed.
bool leftAlone(const QString &objectName)
{
    static const QRegularExpression skipped(
        QStringLiteral("ksef|mail|gus|whitelist|bialalista|shop|webpage|delete|usun|wyjscie|"
                       "pomoc|update|aktualiz|nbp|kurs|polacz|import|export|eksport|regon|"
                       "sendall|wyslij|send|print|druk|pdf|preview|podglad|csv|zapisz|save"),
        QRegularExpression::CaseInsensitiveOption);
    return skipped.match(objectName).hasMatch();
}

bool leftAlone(const QAbstractButton *button)
{
    return leftAlone(button->objectName());
}

// The same for an item of a button's drop-down menu, by its name or, unnamed, by its text.
bool leftAlone(const QAction *action)
{
    static const QRegularExpression skipped(
        QStringLiteral("usuń|wyślij|drukuj|podgląd|zapisz|e-mail|ksef|eksport|import"),
        QRegularExpression::CaseInsensitiveOption);
    return (!action->objectName().isEmpty() && leftAlone(action->objectName()))
           || skipped.match(action->text()).hasMatch();
}

// Makes current the page of every tab control that holds the widget.
void showPageOf(QWidget *widget)
{
    for (QWidget *p = widget; p && p->parentWidget(); p = p->parentWidget())
        if (auto *stack = qobject_cast<QStackedWidget *>(p->parentWidget()))
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
                tabs->setCurrentWidget(p);
}

class WindowTour : public MainWindowTest
{
protected:
    void beforeInitAfterLogin() override
    {
        // One row in every list of the documents tab, one car and one ledger entry, so that
        // each grid is looked at with a row and the buttons acting on a selected row open
        // their windows.
        const char *const rows[] = {
            "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_SP, "
            "DATA_PL, ZAPLACONA, RODZAJ, WALUTA, NETTO, BRUTTO) VALUES ('1/03/2026', 'V1', 'K1', "
            "'2026-03-02', '2026-03-02', '2026-03-14', 0, 0, 'zł', 100, 123)",
            "INSERT INTO ZLECENIA (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
            "DATA_PL, ZAPLACONA, NETTO, BRUTTO, SP_WYSYLKI) VALUES ('1/03/2026/Z', 'V1', 'K1', "
            "'2026-03-02', '2026-03-14', 0, 100, 123, 'WA 12345')",
            "INSERT INTO ZBIORCZE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
            "DATA_PL, ZAPLACONA, NETTO, BRUTTO) VALUES ('1/03/2026/FZ', 'V1', 'K1', "
            "'2026-03-02', '2026-03-14', 0, 100, 123)",
            "INSERT INTO FAKTURY_PROFORMA (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
            "DATA_PL, ZAPLACONA, NETTO, BRUTTO) VALUES ('1/03/2026/PRO', 'V1', 'K1', "
            "'2026-03-02', '2026-03-14', 0, 100, 123)",
            "INSERT INTO ZAKUPOWE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_PL, "
            "ZAPLACONA, NETTO, BRUTTO) VALUES ('Z/1/2026', 'V1', 'K1', '2026-03-02', "
            "'2026-03-14', 0, 100, 123)",
            "INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
            "DATA_WYST) VALUES ('1/03/2026/K', '1/03/2026', 'V1', 'K1', '2026-03-03')",
            "INSERT INTO INVOICE_ADVANCE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
            "DATA_PL, ZAPLACONA, NETTO, BRUTTO) VALUES ('1/03/2026/IA', 'V1', 'K1', "
            "'2026-03-02', '2026-03-14', 0, 100, 123)",
            "INSERT INTO FAKTURY_ZAL (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
            "DATA_PL, ZAPLACONA, NETTO, BRUTTO) VALUES ('1/03/2026/ZAL', 'V1', 'K1', "
            "'2026-03-02', '2026-03-14', 0, 100, 123)",
            "INSERT INTO FAKTURY_EXPO (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
            "DATA_PL, ZAPLACONA, NETTO, BRUTTO) VALUES ('1/03/2026/EX', 'V1', 'K1', "
            "'2026-03-02', '2026-03-14', 0, 100, 123)",
            "INSERT INTO FAKTURY_NOTY (NR_NOTY, NR_FAKTURY, DATA_WYST) VALUES ('NK 1/2026', "
            "'1/03/2026', '2026-03-04')",
            "INSERT INTO KP (ID, FAKTURA, KWOTA, DATA, MIEJSCE) VALUES ('1/03/2026/KP', "
            "'1/03/2026', 123, '2026-03-05', 'Kraków')",
            "INSERT INTO FAKTURY_ZAGR (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
            "DATA_PL, ZAPLACONA, NETTO, BRUTTO) VALUES ('1/03/2026/ZG', 'V1', 'K1', "
            "'2026-03-02', '2026-03-14', 0, 100, 123)",
            "INSERT INTO FAKTURY_KORYG_RR (NR_F_KORYG, NR_FAKTURY, ID_SPRZEDAWCY, "
            "ID_KONTRAHENTA, DATA_WYST) VALUES ('1/03/2026/KRR', 'Z/1/2026', 'V1', 'K1', "
            "'2026-03-03')",
            "INSERT INTO SAMOCHODY (NR_REJ, ID_KONTRAHENTA, MARKA) VALUES ('WA 12345', 'K1', "
            "'Fiat')",
        };
        for (const char *sql : rows)
            ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
    }

    // Runs one action of the user and checks every window it opens, modal or not; each is
    // closed after the look. The items of a drop-down menu it opens are chosen in turn after
    // it, each looked at the same way.
    void actAndLook(const std::function<void()> &act, const QString &label, const QString &where,
                    int depth = 0)
    {
        QSet<QWidget *> before;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible())
                before.insert(top);
        QList<QPointer<QWidget>> seen;
        QList<QPointer<QAction>> menuItems;
        const QString path = where + QStringLiteral(" > ") + label;
        const auto look = [&](QWidget *opened) {
            if (seen.contains(opened))
                return;
            seen << opened;
            QApplication::processEvents();
            const QString name = path + QStringLiteral(" > ")
                                 + QString::fromLatin1(opened->metaObject()->className());
            opened_ << name;
            for (const QString &fault : windowFaults(opened, opened, name))
                faults_ << fault;
        };
        const auto closePopup = [&](QWidget *popup) {
            if (auto *menu = qobject_cast<QMenu *>(popup))
                for (QAction *action : menu->actions())
                    if (!action->isSeparator() && action->isEnabled() && action->isVisible()
                        && !leftAlone(action) && !menuItems.contains(action))
                        menuItems << action;
            popup->close();
        };
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                closePopup(popup);
                return;
            }
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            look(modal);
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
        watch.start();
        act();
        watch.stop();
        QApplication::processEvents();
        while (QWidget *popup = QApplication::activePopupWidget())
            closePopup(popup);
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || before.contains(top) || qobject_cast<QMenu *>(top))
                continue;
            look(top);
            top->close();
        }
        QApplication::processEvents();
        // A menu's items open their windows as the button's own would.
        if (depth > 0)
            return;
        for (const QPointer<QAction> &item : menuItems) {
            if (!item)
                continue;
            const QString text = item->text().simplified().remove(QLatin1Char('&'));
            actAndLook(
                [&] {
                    act();
                    // The menu the action above opened goes, as the choice closes it.
                    QApplication::processEvents();
                    while (QWidget *popup = QApplication::activePopupWidget())
                        popup->close();
                    if (item)
                        item->trigger();
                },
                label + QStringLiteral(" > ") + text, where, depth + 1);
        }
    }

    void pressAndLook(QAbstractButton *button, const QString &where)
    {
        QPointer<QAbstractButton> pressed(button);
        actAndLook(
            [pressed] {
                if (!pressed)
                    return;
                // A button that carries its own drop-down menu shows it on the press.
                if (auto *tool = qobject_cast<QToolButton *>(pressed.data()); tool && tool->menu())
                    tool->showMenu();
                else if (auto *push = qobject_cast<QPushButton *>(pressed.data());
                         push && push->menu())
                    push->showMenu();
                else
                    pressed->click();
            },
            button->text().simplified(), where);
    }

    QStringList faults_;
    QStringList opened_;
};

} // namespace

// The whole program on the smallest screen it is made for: every tab and every page of its
// tab controls, and every window that a button of a tab opens, shows each caption whole and
// each control apart from the others, inside the screen and without sideways scrolling, and
// titles its grids in words. Run again in a child on a 1024 x 768 screen when the platform
// gives a smaller one.
TEST_F(WindowTour, EveryTabAndTheWindowsItOpensAreWholeOnASmallScreen)
{
    switch (onTheSmallestScreen(window.get())) {
    case SmallestScreen::Unavailable:
        GTEST_SKIP() << "the screen is not " << kScreen.width() << "x" << kScreen.height();
    case SmallestScreen::RanInChild:
        return;
    case SmallestScreen::Here:
        break;
    }
    // A larger screen (a person's, under a window manager) is toured the same way.

    window->showMaximized();
    QApplication::processEvents();
    QTabWidget *main = window->ZakladkaMain();
    for (int tab = 0; tab < main->count(); ++tab) {
        if (!main->isTabVisible(tab) || !main->isTabEnabled(tab))
            continue;
        main->setCurrentIndex(tab);
        QApplication::processEvents();
        const QString name = QStringLiteral("TFormMain > ") + main->tabText(tab);
        faults_ << windowFaults(window.get(), main->widget(tab), name);

        // Every button of the tab's pages, the page it is on made current first.
        QList<QPointer<QAbstractButton>> buttons;
        for (QAbstractButton *button : main->widget(tab)->findChildren<QAbstractButton *>())
            if (!button->isCheckable() && !button->text().isEmpty() && !leftAlone(button)
                && !isPartOfControl(button, main->widget(tab)))
                buttons << button;
        // The documents tab's buttons act on the list shown: they are pressed on every list,
        // its first document selected.
        QTabWidget *lists = tab == TFormMain::Archiwum ? window->ZakladkiArchiwum() : nullptr;
        const int listCount = lists ? lists->count() : 1;
        for (int list = 0; list < listCount; ++list) {
            if (lists && !lists->isTabVisible(list))
                continue;
            const QString where
                = lists ? name + QStringLiteral(" > ") + lists->tabText(list) : name;
            for (const QPointer<QAbstractButton> &button : buttons) {
                main->setCurrentIndex(tab);
                if (lists) {
                    lists->setCurrentIndex(list);
                    QApplication::processEvents();
                    // A button on another list's page is pressed with that list.
                    if (button && !lists->widget(list)->isAncestorOf(button)
                        && lists->isAncestorOf(button))
                        continue;
                    if (TDBGridTav *grid = window->activeArchiveGrid();
                        grid && grid->model() && grid->model()->rowCount() > 0)
                        grid->selectRow(0);
                } else if (button) {
                    showPageOf(button);
                }
                QApplication::processEvents();
                if (!button || !button->isVisible() || !button->isEnabled())
                    continue;
                pressAndLook(button, where);
            }
        }
        if (lists)
            lists->setCurrentIndex(0);
        main->setCurrentIndex(tab);
    }
    // Every list of the documents tab had its row.
    for (int list = 0; list < window->ZakladkiArchiwum()->count(); ++list) {
        QTabWidget *lists = window->ZakladkiArchiwum();
        if (!lists->isTabVisible(list))
            continue;
        main->setCurrentIndex(TFormMain::Archiwum);
        lists->setCurrentIndex(list);
        QApplication::processEvents();
        TDBGridTav *grid = window->activeArchiveGrid();
        EXPECT_TRUE(grid && grid->model() && grid->model()->rowCount() > 0)
            << lists->tabText(list).toStdString();
    }

    for (const QString &fault : faults_)
        ADD_FAILURE() << fault.toStdString();
    if (!qEnvironmentVariableIsEmpty("GARVANTO_TOUR_LIST"))
        for (const QString &opened : opened_)
            std::cout << "opened: " << opened.toStdString() << std::endl;
}

namespace {

// The documents tab's row of page tabs as the user sees it at 1024 x 768.
class DocumentsPageTabs : public WindowTour
{
protected:
    void SetUp() override
    {
        WindowTour::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_where = onTheSmallestScreen(window.get());
        if (m_where == SmallestScreen::Unavailable)
            GTEST_SKIP() << "the screen is not " << kScreen.width() << "x" << kScreen.height();
        if (m_where != SmallestScreen::Here)
            return;
        window->resize(kScreen);
        QApplication::processEvents();
        ASSERT_EQ(window->size(), kScreen);
    }

    // The user's choice of the documents tab, which shows the pages holding rows.
    void enterDocuments()
    {
        QTabBar *mainBar = window->ZakladkaMain()->findChild<QTabBar *>();
        ASSERT_NE(mainBar, nullptr);
        const int tab = TFormMain::Archiwum;
        QTest::mouseClick(mainBar, Qt::LeftButton, {}, mainBar->tabRect(tab).center());
        QApplication::processEvents();
        ASSERT_EQ(window->ZakladkaMain()->currentIndex(), tab);
    }

    QTabBar *pageBar() const
    {
        return window->ZakladkiArchiwum()->findChild<QTabBar *>(QString(),
                                                                Qt::FindDirectChildrenOnly);
    }

    // The part of the bar where tabs show: the bar less its scroll arrows.
    static bool onBar(QTabBar *bar, const QRect &tab)
    {
        if (!bar->rect().contains(tab) || tab.width() < 20)
            return false;
        for (QToolButton *arrow : bar->findChildren<QToolButton *>())
            if (arrow->isVisible() && arrow->geometry().intersects(tab))
                return false;
        return true;
    }

    // Every shown page, each chosen in turn by a click on its tab with its whole caption, the
    // bar's arrows clicked first while the tab is out of sight; from the first to the last page
    // and back.
    void clickEveryShownTab(const QList<int> &shown)
    {
        QTabBar *bar = pageBar();
        ASSERT_NE(bar, nullptr);
        QList<int> order = shown;
        for (auto it = shown.crbegin(); it != shown.crend(); ++it)
            order << *it;
        for (int page : order) {
            SCOPED_TRACE(bar->tabText(page).toStdString());
            for (int click = 0; click < 30 && !onBar(bar, bar->tabRect(page)); ++click) {
                const bool right = bar->tabRect(page).center().x() > bar->width() / 2;
                QToolButton *arrow = nullptr;
                for (QToolButton *b : bar->findChildren<QToolButton *>())
                    if (b->isVisible()
                        && b->arrowType() == (right ? Qt::RightArrow : Qt::LeftArrow))
                        arrow = b;
                ASSERT_NE(arrow, nullptr) << "no arrow to the " << (right ? "right" : "left");
                ASSERT_TRUE(arrow->isEnabled())
                    << "a dead arrow to the " << (right ? "right" : "left");
                QTest::mouseClick(arrow, Qt::LeftButton);
                QApplication::processEvents();
            }
            const QRect rect = bar->tabRect(page);
            ASSERT_TRUE(onBar(bar, rect))
                << rect.x() << "+" << rect.width() << " of " << bar->width();
            EXPECT_GE(rect.width(), bar->fontMetrics().horizontalAdvance(bar->tabText(page)));
            QTest::mouseClick(bar, Qt::LeftButton, {}, rect.center());
            QApplication::processEvents();
            EXPECT_EQ(window->ZakladkiArchiwum()->currentIndex(), page);
            TDBGridTav *grid = window->activeArchiveGrid();
            EXPECT_TRUE(grid && grid->isVisible());
        }
    }

    // The pages the keyboard visits from the first one, one key press each, until it is back.
    QList<int> keyboardRound(Qt::Key key)
    {
        window->ZakladkiArchiwum()->setCurrentIndex(0);
        TDBGridTav *grid = window->activeArchiveGrid();
        grid->setFocus();
        QList<int> visited;
        for (int press = 0; press < 20; ++press) {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : grid, key, Qt::ControlModifier);
            QApplication::processEvents();
            const int page = window->ZakladkiArchiwum()->currentIndex();
            if (page == 0)
                break;
            visited << page;
        }
        return visited;
    }

    // False when the test ran in a child on the smallest screen.
    bool here() const { return m_where == SmallestScreen::Here; }

    QList<int> shownPages() const
    {
        QList<int> shown;
        for (int page = 0; page < window->ZakladkiArchiwum()->count(); ++page)
            if (window->ZakladkiArchiwum()->isTabVisible(page))
                shown << page;
        return shown;
    }

    SmallestScreen m_where = SmallestScreen::Here;
};

} // namespace

// With every page holding rows, and with the last pages empty (their tabs hidden, as in a
// workshop that issues no foreign invoices), each page's tab is reached on the bar, by its
// arrows where needed, and chooses its page by a click; Ctrl+Tab and Ctrl+PgDn go through
// every shown page in turn.
TEST_F(DocumentsPageTabs, EachPageIsChosenByItsTabAndByTheKeyboard)
{
    if (!here())
        return;
    enterDocuments();
    QList<int> shown = shownPages();
    ASSERT_EQ(shown.size(), window->ZakladkiArchiwum()->count());
    keepScreenshot(window.get(), QStringLiteral("documents-all-pages"));
    clickEveryShownTab(shown);
    const QList<int> afterFirst = shown.mid(1);
    EXPECT_EQ(keyboardRound(Qt::Key_Tab), afterFirst);
    EXPECT_EQ(keyboardRound(Qt::Key_PageDown), afterFirst);

    for (const char *table : {"KP", "FAKTURY_ZAGR", "FAKTURY_KORYG_RR"})
        ASSERT_EQ(exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table)), QString());
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Wystaw);
    QApplication::processEvents();
    enterDocuments();
    shown = shownPages();
    // The last page's tab stays, its list empty: the bar's scrolling needs its end in place.
    ASSERT_EQ(shown.size(), window->ZakladkiArchiwum()->count() - 2);
    EXPECT_TRUE(shown.contains(window->ZakladkiArchiwum()->count() - 1));
    keepScreenshot(window.get(), QStringLiteral("documents-ten-pages"));
    clickEveryShownTab(shown);
    EXPECT_EQ(keyboardRound(Qt::Key_Tab), shown.mid(1));
    EXPECT_EQ(keyboardRound(Qt::Key_PageDown), shown.mid(1));
}

// The row of page tabs stays in one place whichever page is shown (pages without the filter
// keep its room): the tab the user saw is still under the pointer after the page changes.
TEST_F(DocumentsPageTabs, ThePageTabsStayInPlaceOnEveryPage)
{
    if (!here())
        return;
    enterDocuments();
    QTabBar *bar = pageBar();
    ASSERT_NE(bar, nullptr);
    QMap<int, QStringList> tops;
    for (int page : shownPages()) {
        SCOPED_TRACE(bar->tabText(page).toStdString());
        window->ZakladkiArchiwum()->setCurrentIndex(page);
        // The layout settles over a few turns of the event loop, as on the screen.
        ASSERT_TRUE(layoutsSettled());
        tops[bar->mapTo(window.get(), QPoint(0, 0)).y()] << bar->tabText(page);
    }
    QStringList where;
    for (auto it = tops.cbegin(); it != tops.cend(); ++it)
        where << QString::number(it.key()) + QStringLiteral(": ") + it.value().join(u',');
    EXPECT_EQ(tops.size(), 1) << "the tab row moved between pages: "
                              << where.join(QStringLiteral("; ")).toStdString();
}

// The documents tab's drop-down menus open by the button pressed.
TEST_F(DocumentsPageTabs, DropDownMenusOpenByTheirButtons)
{
    if (!here())
        return;
    enterDocuments();
    window->ZakladkiArchiwum()->setCurrentIndex(0);
    QApplication::processEvents();
    window->activeArchiveGrid()->selectRow(0);
    for (const char *name : {"btnZestawienieFaktur", "btnFakturaKorygujaca"}) {
        SCOPED_TRACE(name);
        auto *button = child<QAbstractButton>(name);
        ASSERT_TRUE(button->isVisible() && button->isEnabled());
        QMenu *menu = nullptr;
        QTimer::singleShot(0, [&] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (menu)
                menu->close();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu != nullptr; }, 10000));
        const QRect pressed(button->mapToGlobal(QPoint(0, 0)), button->size());
        const QRect opened = menu->geometry();
        // Under the button, or above it where the screen ends, starting at its left edge.
        EXPECT_EQ(opened.left(), pressed.left());
        EXPECT_TRUE(opened.top() == pressed.bottom() + 1 || opened.bottom() + 1 == pressed.top())
            << opened.top() << " " << opened.bottom() << " against " << pressed.top() << "-"
            << pressed.bottom();
    }
}
