/*
 * Checks the text of a bank transfer QR code and the picture made from it. The parameterised cases
 * compare the text alone, while the other tests write the PNG into the data folder and read it
 * back with the external program zbarimg. Each of those tests has its own temporary folder,
 * because the picture has one fixed name that the next code overwrites.
 */
#include <QrCodePayment.h>

#include <ConfigurationFactory.h>
#include <Logging.h>
#include <TempDataFolder.h>

#include <TestNames.h>
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

namespace {

// Returns what a scanner would read from the picture. The tool ends its output with a newline that
// is not part of the code, so one is cut off. If zbarimg cannot be started or finds nothing, the
// text is empty and the comparison in the caller fails.
QString decodeQr(const QString &path)
{
    QProcess zbar;
    zbar.start("zbarimg", {"--quiet", "--raw", "-Sbinary", path});
    zbar.waitForFinished(30000);
    QString text = QString::fromUtf8(zbar.readAllStandardOutput());
    if (text.endsWith('\n'))
        text.chop(1);
    return text;
}

struct TransferCase
{
    const char *nip;
    const char *account;
    const char *amount;
    const char *receiver;
    const char *title;
    const char *expected; // empty: refused
};

class QrTransferText : public ::testing::TestWithParam<TransferCase>
{};

TEST_P(QrTransferText, FollowsTheBanksFormat)
{
    const TransferCase &c = GetParam();
    QString error;
    const QString text = QrCodePayment::transferText(
        QString::fromUtf8(c.nip), QString::fromUtf8(c.account), QString::fromUtf8(c.amount),
        QString::fromUtf8(c.receiver), QString::fromUtf8(c.title), &error);
    EXPECT_EQ(text, QString::fromUtf8(c.expected));
    // The error text and the transfer text exclude each other: a refusal must give a reason, and a
    // success must leave the error empty.
    EXPECT_EQ(error.isEmpty(), !text.isEmpty());
}

// The amount is written in grosze without a separator, so 1234.50 becomes 123450 and 0.07 becomes
// 000007. Dashes leave the NIP, and spaces and the PL prefix leave the account. In the long case
// the receiver stops after 20 characters and the title after 32, counted in letters and not in
// UTF-8 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, QrTransferText,
    ::testing::Values(
        TransferCase{"526-025-02-74", "PL 61 1090 1014 0000 0712 1981 2874", "1234.50",
                     "Warsztat Zażółć", "Faktura 12/2026",
                     "5260250274|PL|61109010140000071219812874|123450|Warsztat Zażółć|Faktura "
                     "12/2026|||"},
        // Without a NIP the field stays empty; small amounts are padded to six digits.
        TransferCase{"", "61109010140000071219812874", "0.07", "Jan Kowalski", "Faktura 1/2026",
                     "|PL|61109010140000071219812874|000007|Jan Kowalski|Faktura 1/2026|||"},
        // Long texts are cut to the field lengths; the separator never gets into a field.
        TransferCase{"5260250274", "61109010140000071219812874", "10.00",
                     "Przedsiębiorstwo | Handlowo-Usługowe \"Mechanik\"",
                     "Faktura 123456789/2026/ZAKŁAD/MECHANIKI",
                     "5260250274|PL|61109010140000071219812874|001000|Przedsiębiorstwo "
                     "Han|Faktura 123456789/2026/ZAKŁAD/ME|||"},
        TransferCase{"", "1234", "10.00", "X", "Y", ""},
        TransferCase{"", "61109010140000071219812874", "abc", "X", "Y", ""},
        TransferCase{"", "61109010140000071219812874", "-5.00", "X", "Y", ""}),
    [](const ::testing::TestParamInfo<TransferCase> &testCase) {
        // The prefix tells from the test name whether the case expects a text or a refusal.
        return std::string(*testCase.param.expected ? "Amount_" : "Refused_")
               + testCaseName(testCase.index, testCase.param.amount);
    });

TEST(QrCodePayment, PictureInTheDataFolderDecodesToTheTransfer)
{
    TempDataFolder folder;
    auto configuration = createConfiguration(1, "2026.08", folder.filePath("bin/garvanto"));
    QrCodePayment qr(configuration.get(), true);
    const QString path
        = qr.generateQrCodePayment("61 1090 1014 0000 0712 1981 2874", "250.00", "Auto-Serwis Łódź",
                                   "Faktura 7/2026", "5260250274");
    // Stops here on a wrong path, since decoding another file would only add a misleading second
    // failure.
    ASSERT_EQ(path, configuration->getDataFolder() + "qr_code_payments.png");
    EXPECT_EQ(decodeQr(path),
              "5260250274|PL|61109010140000071219812874|025000|Auto-Serwis Łódź|Faktura "
              "7/2026|||");

    // The next printout overwrites the same picture.
    const QString again = qr.generateQrCodePayment("61109010140000071219812874", "1.00", "A", "B");
    EXPECT_EQ(again, path);
    EXPECT_EQ(decodeQr(path), "|PL|61109010140000071219812874|000100|A|B|||");
}

TEST(QrCodePayment, AnUnusableAccountGivesNoPicture)
{
    TempDataFolder folder;
    auto configuration = createConfiguration(1, "2026.08", folder.filePath("bin/garvanto"));
    QrCodePayment qr(configuration.get(), true);
    // The amount and texts are usable here, so the empty account alone causes the refusal.
    EXPECT_EQ(qr.generateQrCodePayment("", "10.00", "A", "B"), "");
    EXPECT_FALSE(QFileInfo::exists(configuration->getDataFolder() + "qr_code_payments.png"));
}

} // namespace
