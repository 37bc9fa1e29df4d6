/*
 * Turns a "#"-separated order file into a new document on the issue tab. The chosen path goes to
 * readElektrykOrder, which bounds the size, and its bytes to parseElektrykOrder, which decodes and
 * checks the whole order; only a complete order lets importElektrykOrder change the target. The
 * target is then driven in a fixed order: a new document, the parties and the order reference, the
 * items, and last confirmItems, or abandonItems when the items are refused. Parties are looked up
 * in the database by the start of their NIP, and one not found costs a message, not the import.
 */
#include "ElektrykImport.h"

#include <DocumentTotalsLimit.h>
#include <PartyDatabase.h>

#include <AmountInput.h>
#include <Converter.h>
#include <Windows1250.h>
#include <IIniFile.h>
#include <ILogging.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Existing ini files hold the folder under this section and key; renaming either makes the program
// forget it.
const QString kSection = QStringLiteral("e-elektryk");
const QString kFolderKey = QStringLiteral("sciezka");

// Widths of the columns the texts go to.
constexpr int kNameWidth = 1000;
constexpr int kUnitWidth = 10;
constexpr int kOrderWidth = 100;
// Line numbers of the issue tab are 16-bit.
constexpr int kMaxItems = 32767;
// The item grid's limit: a quantity, a price and every amount of a line are amounts the
// program stores exactly (isStorableAmount), and so are the document's totals.
QString limitText()
{
    return QStringLiteral("kwoty pozycji muszą być mniejsze niż %1")
        .arg(formatNumber(kAmountLimit, 0));
}

// Why a line's figures are beyond what the item grid takes; empty when they are not.
QString amountProblem(const QStringList &fields, double quantity, double price,
                      const QString &rate)
{
    // The figures are tested from the inputs to the gross, so the message names the first one out
    // of range. A quantity of 2 000 000 and a price of 1 000 000 both pass, but their net of 2 000
    // 000 000 000 is refused.
    if (!isStorableAmount(quantity))
        return QStringLiteral("ilość \"%1\" jest za duża: %2").arg(fields.at(1), limitText());
    if (!isStorableAmount(price))
        return QStringLiteral("cena netto \"%1\" jest za duża: %2").arg(fields.at(3), limitText());
    // Rounded to the grosz as the item grid rounds the line.
    const double net = roundHalfUp(quantity * price, 2);
    if (!isStorableAmount(net))
        return QStringLiteral("wartość netto pozycji (%1 × %2) jest za duża: %3")
            .arg(fields.at(1), fields.at(3), limitText());
    // The tax is rounded by itself and then added: a net of 10,05 at 23% gives 2,31 and a gross of
    // 12,36. A net of 900 000 000 000 passes above, yet its gross of 1 107 000 000 000 is refused
    // here.
    const double gross = net + roundHalfUp(net * vatRateValue(rate) / 100.0, 2);
    if (!isStorableAmount(gross))
        return QStringLiteral("wartość brutto pozycji (%1 × %2 ze stawką %3%) jest za duża: %4")
            .arg(fields.at(1), fields.at(3), rate, limitText());
    return QString();
}

// Leaves `order` unset, which is how callers recognise a refusal; the line is counted from 1, with
// 0 for the file as a whole.
ElektrykReadResult refused(int line, const QString &reason)
{
    ElektrykReadResult result;
    result.line = line;
    result.reason = reason;
    return result;
}

// The file's text by its byte-order mark; without one valid UTF-8, else Windows-1250.
std::optional<QString> decodeOrder(const QByteArray &bytes, int *badLine, QString *reason)
{
    const auto lineAtByte = [&](qsizetype offset) {
        return int(bytes.left(offset).count('\n')) + 1;
    };
    // A file with a mark gets no second try in another encoding: bytes that break the marked one
    // refuse it, and the line stays 0.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        // The decoder converts when its result becomes a QString, so hasError() says something
        // only after this line.
        const QString text = decoder(bytes.mid(3));
        if (!decoder.hasError())
            return text;
        *reason = QStringLiteral("plik oznaczony jako UTF-8 zawiera bajty spoza UTF-8");
        return std::nullopt;
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool little = bytes.startsWith("\xFF\xFE");
        QStringDecoder decoder(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        const QByteArray body = bytes.mid(2);
        const QString text = decoder(body);
        // An odd number of bytes means the last 16-bit unit was cut. The size is tested as well
        // because the decoder keeps state and may hold the spare byte for a next call instead of
        // reporting an error.
        if (!decoder.hasError() && body.size() % 2 == 0)
            return text;
        *reason = QStringLiteral("plik oznaczony jako UTF-16 jest uszkodzony lub niepełny");
        return std::nullopt;
    }
    // UTF-8 has to be tried first. Windows-1250 gives a character to nearly every byte, so the two
    // UTF-8 bytes of "ż" would pass there as two other letters.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // Stays -1 unless the decoder names the offending byte; with an offset the refusal can give
    // the line and the byte's two hex digits.
    qsizetype bad = -1;
    std::optional<QString> windows = decodeWindows1250(bytes, true, &bad);
    if (windows)
        return windows;
    *badLine = bad >= 0 ? lineAtByte(bad) : 0;
    *reason = bad >= 0 ? QStringLiteral("bajt 0x%1 nie jest znakiem ani w UTF-8, ani w "
                                        "Windows-1250")
                             .arg(QString::number(quint8(bytes.at(bad)), 16)
                                      .rightJustified(2, QLatin1Char('0'))
                                      .toUpper())
                       : QStringLiteral("nie można odczytać kodowania pliku");
    return std::nullopt;
}

// A quantity or price of the file, read as every typed amount is, except that the ordering
// program writes a point alone as its decimal point ("1.500" is 1,5). Nothing for a text that
// is no number or could stand for two ("12 50").
std::optional<double> numberOf(const QString &text)
{
    double value = 0.0;
    if (tryParseAmount(text, 4, &value, LonePoint::Decimal))
        return value;
    // Plain digits too long for an amount are still a number: the caller tells it as too
    // large, which says more than "not a number".
    const QString digits = text.startsWith(u'-') ? text.mid(1) : text;
    // Only the digits 0 to 9 after an optional minus get through: "12 50" fails on its space and a
    // lone "-" on having no digits. Twenty nines pass, and amountProblem then refuses them as too
    // large.
    if (digits.isEmpty() || !std::all_of(digits.cbegin(), digits.cend(), [](QChar ch) {
            return ch >= u'0' && ch <= u'9';
        }))
        return std::nullopt;
    bool ok = false;
    value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// The table name is put into the SQL text, since a name cannot be a parameter, so it must stay a
// constant of the code as in the two callers; the NIP from the file is bound. When several parties
// match, the lowest IDENT wins.
QString findByNip(const QString &table, const QString &nipPrefix)
{
    // Every text starts with the empty one, so without this test an order with no NIP would get
    // the first visible party of the table.
    if (nipPrefix.isEmpty())
        return QString();
    // STARTING WITH compares as it stands: case and hyphens count, as the order file
    // writes them. Only the parties offered in the lists: a hidden history copy of a party
    // holds an old snapshot of its data.
    const QStringList idents = PartyDatabase::readTexts(
        QStringLiteral("importElektrykOrder"),
        QStringLiteral("SELECT FIRST 1 IDENT FROM %1 WHERE NIP STARTING WITH ? AND "
                       "WIDOCZNY = 1 AND USUNIETY = 0 ORDER BY IDENT")
            .arg(table),
        {nipPrefix});
    return idents.isEmpty() ? QString() : idents.first();
}

void logError(ILogging *log, const QString &text)
{
    if (log)
        log->error(QStringLiteral("elektrykOnClick ") + text);
}

// The folder the dialog opens in: the remembered one when it exists here.
QString startFolder(IIniFile *ini)
{
    const QString folder = ini ? ini->getString(kSection, kFolderKey, QString()) : QString();
    // The import stores folders with "/", so one containing a backslash is dropped like one that
    // no longer exists. An empty text leaves the starting place to the dialog.
    if (folder.isEmpty() || folder.contains(u'\\') || !QFileInfo(folder).isDir())
        return QString();
    return folder;
}

// An empty std::function tests as false, which makes chooseElektrykFile open the real dialog.
ElektrykFileChooser &installedChooser()
{
    static ElektrykFileChooser chooser;
    return chooser;
}

} // namespace

QString chooseElektrykFile(QWidget *owner, const QString &folder)
{
    if (installedChooser())
        return installedChooser()(owner, folder);
    // Order files come from Windows, where names ending in ".TXT" are common.
    return QFileDialog::getOpenFileName(owner, QString(), folder,
                                        QStringLiteral("Plik tekstowy (*.txt *.TXT)"), nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

// Passing the returned chooser back in restores the earlier state; passing an empty one brings
// back the dialog.
ElektrykFileChooser setElektrykFileChooser(ElektrykFileChooser chooser)
{
    return std::exchange(installedChooser(), std::move(chooser));
}

// Stops at the first problem, going from the whole file to single lines. One bad line refuses the
// file, and the items gathered so far go with the local order.
ElektrykReadResult parseElektrykOrder(const QByteArray &bytes, const QStringList &vatRates)
{
    if (bytes.isEmpty())
        return refused(0, QStringLiteral("plik jest pusty"));
    // Tested here too because bytes can arrive without readElektrykOrder, and because a file that
    // grew after its size was checked there comes in one byte over the limit.
    if (bytes.size() > kElektrykMaxFileSize)
        return refused(0, QStringLiteral("plik ma %1 bajtów; przyjmowane są pliki do %2 MB")
                              .arg(bytes.size())
                              .arg(kElektrykMaxFileSize / (1024 * 1024)));
    int badLine = 0;
    QString reason;
    const std::optional<QString> text = decodeOrder(bytes, &badLine, &reason);
    if (!text)
        return refused(badLine, reason);

    // Empty lines stay in the list, so index + 1 remains the line number in the file. "a\nb\n"
    // splits into "a", "b" and an empty text, and only that last one is removed.
    QStringList lines = text->split(u'\n');
    // A file that ends with a line end has no further line.
    const bool endsWithLineEnd = text->endsWith(u'\n');
    if (endsWithLineEnd)
        lines.removeLast();
    // Takes off one carriage return at the end of a line; one left anywhere else is refused by the
    // scan below as control character 0x0d.
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);

    // Runs over the whole text before any field is read. UTF-16 without a mark often ends here:
    // the zero bytes beside its plain letters are valid UTF-8 and arrive as NUL characters.
    for (int i = 0; i < lines.size(); ++i) {
        for (const QChar c : lines.at(i)) {
            if (c.unicode() < 32 && c != u'\t')
                return refused(i + 1, c.unicode() == 0
                                          ? QStringLiteral("wiersz zawiera bajty zerowe (NUL): "
                                                           "to nie jest plik tekstowy")
                                          : QStringLiteral("wiersz zawiera znak sterujący "
                                                           "0x%1: to nie jest plik tekstowy")
                                                .arg(c.unicode(), 2, 16, QLatin1Char('0')));
        }
    }

    ElektrykOrder order;
    // A file with fewer than three lines gives empty texts here instead of an index past the list;
    // the import skips an empty NIP or order number.
    const auto header = [&](int index) {
        return index < lines.size() ? lines.at(index) : QString();
    };
    order.sellerNip = header(0);
    order.buyerNip = header(1);
    order.orderNumber = header(2);
    const QString orderProblem
        = storableTextProblem(QStringLiteral("Numer zamówienia"), order.orderNumber, kOrderWidth);
    if (!orderProblem.isEmpty())
        return refused(3, orderProblem);

    // Lives outside the loop because it adds up the items of the whole document.
    DocumentTotalsLimit totals;
    // Index 3 is the fourth line of the file, the first after the three header lines.
    for (int i = 3; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.isEmpty())
            continue;
        const int number = i + 1;
        // "Kabel#2#m#4,50#23" gives the name, quantity 2, unit m, net price 4,50 and rate 23. The
        // rate is the fifth field, so anything after a further "#" is left out.
        const QStringList fields = line.split(u'#');
        if (fields.size() < 5) {
            // Too few fields on a last line without a line end suggest a file still being written,
            // so the user is told that instead of a format error.
            if (i == lines.size() - 1 && !endsWithLineEnd)
                return refused(number, QStringLiteral("ostatni wiersz jest niepełny (%1 z 5 pól); "
                                                      "plik może być jeszcze zapisywany")
                                           .arg(fields.size()));
            return refused(number, QStringLiteral("wiersz ma %1 pól oddzielonych znakiem \"#\", "
                                                  "a pozycja wymaga 5 (nazwa#ilość#jm#cena "
                                                  "netto#stawka VAT)")
                                       .arg(fields.size()));
        }
        ElektrykItem item;
        item.name = fields.at(0);
        item.unit = fields.at(2);
        item.vatRate = fields.at(4);
        for (const QString &problem :
             {storableTextProblem(QStringLiteral("Nazwa"), item.name, kNameWidth),
              storableTextProblem(QStringLiteral("Jednostka miary"), item.unit, kUnitWidth)})
            if (!problem.isEmpty())
                return refused(number, problem);
        const std::optional<double> quantity = numberOf(fields.at(1));
        if (!quantity)
            return refused(number,
                           QStringLiteral("ilość \"%1\" nie jest liczbą").arg(fields.at(1)));
        const std::optional<double> price = numberOf(fields.at(3));
        if (!price)
            return refused(number,
                           QStringLiteral("cena netto \"%1\" nie jest liczbą").arg(fields.at(3)));
        // Compared as text, so "23%" does not match a rate listed as "23". It comes before the
        // amounts because amountProblem and the totals work out the tax from this rate.
        if (!vatRates.contains(item.vatRate))
            return refused(number, QStringLiteral("stawka VAT \"%1\" nie należy do stawek "
                                                  "programu (%2)")
                                       .arg(item.vatRate, vatRates.join(QStringLiteral(", "))));
        // Comes before the totals, so a line too large by itself is refused for its own figure and
        // not for the document's sum.
        const QString tooLarge = amountProblem(fields, *quantity, *price, item.vatRate);
        if (!tooLarge.isEmpty())
            return refused(number, tooLarge);
        // Lines each within the grid's limit may still add up past what the document's total
        // columns hold: nothing of such a file is taken.
        const double net = roundHalfUp(*quantity * *price, 2);
        // Net and tax are rounded as in amountProblem; the two places must change together, or the
        // sums would be built from other amounts than the ones checked.
        if (!totals.add(item.vatRate, net,
                        net + roundHalfUp(net * vatRateValue(item.vatRate) / 100.0, 2)))
            return refused(number, QStringLiteral("z tą pozycją sumy dokumentu przekroczyłyby "
                                                  "największą kwotę, jaką program zapisuje (%1)")
                                       .arg(largestAmountText()));
        item.quantity = *quantity;
        item.netUnitPrice = *price;
        // Tested before appending: item 32767 is still taken and the next one refuses the file.
        // Skipped empty lines do not count.
        if (order.items.size() >= kMaxItems)
            return refused(number,
                           QStringLiteral("zamówienie ma więcej niż %1 pozycji").arg(kMaxItems));
        order.items.append(item);
    }
    // The order is handed over only here, after every line has passed, so a result holding an
    // order holds all of its items.
    ElektrykReadResult result;
    result.order = std::move(order);
    return result;
}

ElektrykReadResult readElektrykOrder(const QString &path, const QStringList &vatRates)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(0, QStringLiteral("nie można otworzyć pliku: %1").arg(file.errorString()));
    // Read one byte past the limit, so an oversized file is told as such without reading
    // all of it.
    if (file.size() > kElektrykMaxFileSize)
        return refused(0, QStringLiteral("plik ma %1 bajtów; przyjmowane są pliki do %2 MB")
                              .arg(file.size())
                              .arg(kElektrykMaxFileSize / (1024 * 1024)));
    const QByteArray bytes = file.read(kElektrykMaxFileSize + 1);
    // read() gives back whatever it got before a failure; without this test part of a file could
    // be parsed as a whole order.
    if (file.error() != QFileDevice::NoError)
        return refused(0, QStringLiteral("błąd odczytu pliku: %1").arg(file.errorString()));
    return parseElektrykOrder(bytes, vatRates);
}

QString findVendorByNip(const QString &nipPrefix)
{
    return findByNip(QStringLiteral("SPRZEDAWCY"), nipPrefix);
}

QString findPurchaserByNip(const QString &nipPrefix)
{
    return findByNip(QStringLiteral("KONTRAHENCI"), nipPrefix);
}

bool importElektrykOrder(IElektrykTarget &target, IIniFile *ini,
                         const std::function<QString(const QString &folder)> &chooseFile)
{
    // No chooser and a cancelled dialog both give an empty path, which ends the import without a
    // message.
    const QString path = chooseFile ? chooseFile(startFolder(ini)) : QString();
    if (path.isEmpty())
        return false;
    const ElektrykReadResult read = readElektrykOrder(path, target.vatRates());
    if (!read.order) {
        const QString where
            = read.line > 0 ? QStringLiteral(", wiersz %1").arg(read.line) : QString();
        logError(target.logging(), path + where + QStringLiteral(": ") + read.reason);
        showMessageBox(mtWarning, QStringLiteral("Nie zaimportowano zamówienia z pliku \"%1\"%2: "
                                                 "%3.\nDokument na zakładce wystawiania nie "
                                                 "został zmieniony.")
                                      .arg(QDir::toNativeSeparators(path), where, read.reason));
        return false;
    }
    const ElektrykOrder &order = *read.order;

    // The first change to the issue tab. It has to stay below the refusal above, whose message
    // promises that the document was not changed.
    target.startNewDocument();
    if (!order.sellerNip.isEmpty()) {
        const QString ident = findVendorByNip(order.sellerNip);
        // A party not found leaves that choice to the user: the message is shown and the import
        // goes on with the rest of the order.
        if (ident.isEmpty())
            showNumberedMessage(112);
        else
            target.selectIssueVendor(ident);
    }
    if (!order.buyerNip.isEmpty()) {
        const QString ident = findPurchaserByNip(order.buyerNip);
        if (ident.isEmpty())
            showNumberedMessage(112);
        else
            target.selectIssuePurchaser(ident);
    }
    if (!order.orderNumber.isEmpty())
        target.setOrderReference(order.orderNumber);
    QString reason;
    // The target appends with its recalculation off, so each way out from here must turn it on
    // again: abandonItems on a refusal, confirmItems at the end. A new early return needs one of
    // them too.
    if (!target.appendItems(order.items, &reason)) {
        target.abandonItems();
        logError(target.logging(), path + QStringLiteral(": ") + reason);
        showMessageBox(mtWarning, QStringLiteral("Nie zaimportowano pozycji zamówienia z pliku "
                                                 "\"%1\": %2.")
                                      .arg(QDir::toNativeSeparators(path), reason));
        return false;
    }
    // Reached only when the items were accepted, so a failed import keeps the folder remembered
    // before.
    if (ini) {
        const QString folder = QFileInfo(path).absolutePath();
        // absolutePath() ends in "/" only for a root, hence the test: "/dane/zam.txt" is
        // remembered as "/dane/", while "/" stays as it is.
        ini->setString(kSection, kFolderKey, folder.endsWith(u'/') ? folder : folder + u'/');
    }
    target.confirmItems();
    return true;
}
