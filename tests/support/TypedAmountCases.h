#pragma once

#include <QString>
#include <QTest>
#include <QWidget>
#include <QtGlobal>

// Texts typed into any amount field and what each must mean, the same in every field of the
// program that takes an amount: the amount in grosze, or a refusal naming the text.
struct TypedAmountCase
{
    const char *typed;
    qint64 grosze;       // what is read; ignored for a refusal
    const char *refusal; // a part of the reason the text is refused; nullptr: it is read
    // Whether a file written by another program reads it otherwise: there a point alone is
    // always the decimal point.
    bool pointAloneInFiles = false;
};

inline constexpr char kNotOneNumber[] = "nie jest liczbą";
inline constexpr char kPointAmbiguous[] = "nie jest jednoznaczna";

inline constexpr TypedAmountCase kTypedAmountCases[] = {
    {"12,50", 1250, nullptr},
    // A point alone before one or two decimals can only be the decimal point.
    {"12.50", 1250, nullptr},
    {"12.5", 1250, nullptr},
    {"1234.56", 123456, nullptr},
    // Blanks and points between thousands, in groups of three.
    {"1 234,56", 123456, nullptr},
    {"1 234 567", 123456700, nullptr},
    {"1.234,56", 123456, nullptr},
    {"1.234.567,89", 123456789, nullptr},
    {"1.234.567", 123456700, nullptr},
    // Blanks group the thousands, so the point is the decimal point.
    {"1 234.5", 123450, nullptr},
    // Could be two amounts, or one amount written two ways: refused, never 1250, 123 or 1,23.
    {"12 50", 0, kNotOneNumber},
    {"1 2 3", 0, kNotOneNumber},
    {"12 345 6", 0, kNotOneNumber},
    {"1 23,45", 0, kNotOneNumber},
    {"1,2,3", 0, kNotOneNumber},
    {"1.23.456", 0, kNotOneNumber},
    {"1.234 567", 0, kNotOneNumber},
    {"12,5.0", 0, kNotOneNumber},
    {"1.234", 0, kPointAmbiguous, true},
    {"123.450", 0, kPointAmbiguous, true},
    {"abc", 0, kNotOneNumber},
    {"25,50 zł", 0, kNotOneNumber},
};

// Types the text key by key as a keyboard would. QTest::keyClicks knows only the keys of ASCII
// characters, so a letter such as "ł" goes as a key event carrying its text.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(widget, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch),
                                Qt::NoModifier);
    }
}
