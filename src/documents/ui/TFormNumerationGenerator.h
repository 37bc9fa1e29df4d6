#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TFormNumerationGenerator;
}

// Builds a number pattern (FORMAT) from a few choices with a live preview.
class TFormNumerationGenerator : public QDialog
{
    Q_OBJECT
public:
    // The composed pattern is written into `format` at every change; `id` on "Zastosuj".
    TFormNumerationGenerator(QWidget *owner, QString &id, QString &format, bool showIdent);
    ~TFormNumerationGenerator() override;

    void parseFormat(const QString &format);
    // The token of part 'N', 'M' or 'Y', the prefix ('P') or the suffix ('S').
    static QString parseFormatParts(const QString &format, QChar part);
    QString composeFormat() const;
    void refreshPreview();
    QString previewText() const;

    void edtPrefixKeyUp();
    void edtSufixKeyUp();
    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cleanHashSigns(class QLineEdit *edit);

    std::unique_ptr<Ui::TFormNumerationGenerator> m_ui;
    QString &m_id;
    QString &m_format;
};

// True when it closed with "Zastosuj"; `id` and `format` then hold the choice.
bool showNumerationGeneratorDialog(QWidget *owner, QString &id, QString &format, bool showIdent);
