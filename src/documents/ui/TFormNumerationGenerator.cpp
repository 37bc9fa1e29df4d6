/*
 * Builds a number pattern from combo boxes, check boxes and an optional prefix and suffix, and
 * shows an example number for it. parseFormat splits an existing pattern into the controls, and
 * composeFormat joins the controls into a pattern again. Every change passes through
 * refreshPreview, which writes the pattern straight into the caller's string. The id is written
 * only when OK is pressed, so callers should use both strings only after the dialog was accepted.
 */
#include "TFormNumerationGenerator.h"
#include "ui_TFormNumerationGenerator.h"

#include <Converter.h>
#include <FormUtilities.h>
#include <MessageCatalogue.h>
#include <Numeration.h>
#include <QuestionCatalogue.h>
#include <Weakmethods.h>

#include <QEvent>
#include <QShowEvent>

TFormNumerationGenerator::TFormNumerationGenerator(QWidget *owner, QString &id, QString &format,
                                                   bool showIdent)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormNumerationGenerator>())
    , m_id(id)
    , m_format(format)
{
    m_ui->setupUi(this);
    // These defaults stand for an empty pattern, for which parseFormat changes nothing.
    m_ui->cbbNumber->setCurrentIndex(1);
    m_ui->chkMonth->setChecked(true);
    m_ui->cbbMonth->setCurrentIndex(1);
    m_ui->cbbYear->setCurrentIndex(1);
    m_ui->edtPrefix->setEnabled(false);
    m_ui->edtSufix->setEnabled(false);
    m_ui->gbIdent->setVisible(showIdent);
    m_ui->edtIdent->setText(id);
    // Must run before the signals are connected: format and m_format are the same string, and a
    // refreshPreview triggered halfway would overwrite the pattern still being parsed.
    parseFormat(format);

    const auto refresh = [this] {
        refreshPreview();
    };
    connect(m_ui->cbbNumber, &QComboBox::currentIndexChanged, this, refresh);
    connect(m_ui->cbbMonth, &QComboBox::currentIndexChanged, this, refresh);
    connect(m_ui->cbbYear, &QComboBox::currentIndexChanged, this, refresh);
    connect(m_ui->chkMonth, &QCheckBox::toggled, this, [this](bool on) {
        m_ui->cbbMonth->setEnabled(on);
        refreshPreview();
    });
    connect(m_ui->chkPrefix, &QCheckBox::toggled, this, [this](bool on) {
        m_ui->edtPrefix->setEnabled(on);
        refreshPreview();
    });
    connect(m_ui->chkSufiks, &QCheckBox::toggled, this, [this](bool on) {
        m_ui->edtSufix->setEnabled(on);
        refreshPreview();
    });
    // The two text fields report typing through the event filter, not through textChanged.
    m_ui->edtPrefix->installEventFilter(this);
    m_ui->edtSufix->installEventFilter(this);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &TFormNumerationGenerator::btnOKClick);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    refreshPreview();
}

// Defined where the Ui class is complete, as unique_ptr needs that to delete it.
TFormNumerationGenerator::~TFormNumerationGenerator() = default;

QString TFormNumerationGenerator::parseFormatParts(const QString &format, QChar part)
{
    // A prefix is the text before the first slash, provided no token starts earlier:
    // "FV/#NN/#YYYY" gives "FV", while "#NN/#YYYY" gives an empty string.
    if (part == QLatin1Char('P')) {
        const int slash = format.indexOf(QLatin1Char('/'));
        const int hash = format.indexOf(QLatin1Char('#'));
        return slash >= 0 && (hash < 0 || slash < hash) ? format.left(slash) : QString();
    }
    // The mirror case: a suffix follows the last slash and has no token after it. "#NN/#YYYY/A"
    // gives "A"; in "#NN/#YYYY" the last hash comes after the last slash, so the result is empty.
    if (part == QLatin1Char('S')) {
        const int slash = format.lastIndexOf(QLatin1Char('/'));
        const int hash = format.lastIndexOf(QLatin1Char('#'));
        return slash >= 0 && slash > hash ? format.mid(slash + 1) : QString();
    }
    const int start = format.indexOf(QStringLiteral("#") + part);
    if (start < 0)
        return QString();
    QString token(part);
    // The search starts two characters on, past the hash and the first letter already in the
    // token. Equal letters are collected up to four in total, so "#MM/" gives "MM".
    for (int i = start + 2; i < format.size() && format.at(i) == part && token.size() < 4; ++i)
        token += part;
    return token;
}

void TFormNumerationGenerator::parseFormat(const QString &format)
{
    if (format.isEmpty())
        return;
    const auto select = [](QComboBox *combo, const QString &token, const QString &fallback) {
        const int index = combo->findText(token, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        // A token the combo box does not offer selects the fallback, but the result still says it
        // was not found.
        combo->setCurrentIndex(index >= 0 ? index : combo->findText(fallback));
        return index >= 0;
    };
    select(m_ui->cbbNumber, parseFormatParts(format, QLatin1Char('N')), QStringLiteral("NN"));
    // A pattern without a usable month token unticks the month; the combo box then waits on "MM"
    // in case the user ticks it again.
    m_ui->chkMonth->setChecked(
        select(m_ui->cbbMonth, parseFormatParts(format, QLatin1Char('M')), QStringLiteral("MM")));
    m_ui->cbbMonth->setEnabled(m_ui->chkMonth->isChecked());
    select(m_ui->cbbYear, parseFormatParts(format, QLatin1Char('Y')), QStringLiteral("YYYY"));
    const QString prefix = removeHashSigns(parseFormatParts(format, QLatin1Char('P')));
    m_ui->edtPrefix->setText(prefix);
    m_ui->chkPrefix->setChecked(!prefix.isEmpty());
    m_ui->edtPrefix->setEnabled(!prefix.isEmpty());
    const QString suffix = removeHashSigns(parseFormatParts(format, QLatin1Char('S')));
    m_ui->edtSufix->setText(suffix);
    m_ui->chkSufiks->setChecked(!suffix.isEmpty());
    m_ui->edtSufix->setEnabled(!suffix.isEmpty());
}

QString TFormNumerationGenerator::composeFormat() const
{
    QString format;
    // A ticked but empty prefix adds nothing, not even its slash. With prefix FV, NN, MM, YYYY and
    // suffix A the result is "FV/#NN/#MM/#YYYY/A"; the order of number, month and year is fixed.
    if (m_ui->chkPrefix->isChecked() && !m_ui->edtPrefix->text().isEmpty())
        format = m_ui->edtPrefix->text() + QLatin1Char('/');
    format += QLatin1Char('#') + m_ui->cbbNumber->currentText() + QLatin1Char('/');
    if (m_ui->chkMonth->isChecked())
        format += QLatin1Char('#') + m_ui->cbbMonth->currentText() + QLatin1Char('/');
    format += QLatin1Char('#') + m_ui->cbbYear->currentText();
    if (m_ui->chkSufiks->isChecked() && !m_ui->edtSufix->text().isEmpty())
        format += QLatin1Char('/') + m_ui->edtSufix->text();
    return format;
}

void TFormNumerationGenerator::refreshPreview()
{
    // m_format is the caller's string, so it changes here even if the dialog is cancelled later.
    // The preview shows number 1 with today's date.
    m_format = composeFormat();
    m_ui->edtPreview->setText(formatNumberPattern(1, currentDate(), m_format));
}

QString TFormNumerationGenerator::previewText() const
{
    return m_ui->edtPreview->text();
}

void TFormNumerationGenerator::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    refreshPreview();
}

bool TFormNumerationGenerator::eventFilter(QObject *watched, QEvent *event)
{
    // On key release the typed character is already in the field, so the check sees the new text.
    // The event is passed on afterwards.
    if (event->type() == QEvent::KeyRelease) {
        if (watched == m_ui->edtPrefix)
            edtPrefixKeyUp();
        else if (watched == m_ui->edtSufix)
            edtSufixKeyUp();
    }
    return QDialog::eventFilter(watched, event);
}

void TFormNumerationGenerator::cleanHashSigns(QLineEdit *edit)
{
    const QString cleaned = removeHashSigns(edit->text());
    // The hash marks a token in the pattern, so it may not occur in free text. The text is set
    // only when something was removed, because setText would move the cursor on every key.
    if (cleaned != edit->text()) {
        edit->setText(cleaned);
        showNumberedMessage(46);
        edit->setCursorPosition(cleaned.size());
    }
    refreshPreview();
}

void TFormNumerationGenerator::edtPrefixKeyUp()
{
    cleanHashSigns(m_ui->edtPrefix);
}

void TFormNumerationGenerator::edtSufixKeyUp()
{
    cleanHashSigns(m_ui->edtSufix);
}

void TFormNumerationGenerator::btnOKClick()
{
    m_ui->edtIdent->setText(m_ui->edtIdent->text().trimmed());
    // Composes the pattern again, since text entered without a key release has not reached
    // m_format yet.
    refreshPreview();
    // The limit applies to the pattern with its hash signs, not to the number shown in the
    // preview.
    if (m_format.size() > 30) {
        showNumberedMessage(84);
        return;
    }
    // isHidden reflects the setVisible call in the constructor, so an id is demanded only if the
    // caller asked for the id box.
    if (!m_ui->gbIdent->isHidden() && !checkRequiredField(m_ui->edtIdent, 41))
        return;
    // Written before the question below: after a "no" the dialog stays open, but the caller's id
    // already holds this text.
    m_id = m_ui->edtIdent->text();
    // Replacing is asked only about a scheme that exists under that id.
    Numeration existing;
    if (!m_id.isEmpty() && existing.locate(m_id, false) && !askQuestion(7))
        return;
    accept();
}

bool showNumerationGeneratorDialog(QWidget *owner, QString &id, QString &format, bool showIdent)
{
    // The form refers to the caller's id and format, and lives only as long as this call.
    TFormNumerationGenerator form(owner, id, format, showIdent);
    return form.exec() == QDialog::Accepted;
}
