/*
 * Encodes a text as a QR code with libqrencode, paints it into raw grayscale rows, packs these
 * with zlib and wraps them in the chunks of a PNG. The finished bytes go to
 * KsefFiles::writeOwnerOnly in one piece, so an error in an earlier step leaves the disk
 * untouched.
 */
#include "KsefQrPicture.h"

#include "KsefFiles.h"

#include <QByteArray>

#include <qrencode.h>
#include <zlib.h>

#include <memory>

namespace {

// PNG stores numbers with the high byte first: 174 becomes 00 00 00 AE.
void appendBigEndian(QByteArray &out, quint32 value)
{
    out.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
}

// The length counts the data alone, while the CRC covers the four type letters and the data.
void appendChunk(QByteArray &out, const char *type, const QByteArray &data)
{
    appendBigEndian(out, quint32(data.size()));
    QByteArray typed(type, 4);
    typed.append(data);
    out.append(typed);
    appendBigEndian(out, quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()),
                                       uInt(typed.size()))));
}

} // namespace

// The picture is written as a plain 8-bit grayscale PNG with zlib alone: the helper program
// runs once per invoice and starts faster without the windowing libraries.
QString saveKsefQrPicture(const QString &text, const QString &path)
{
    const QByteArray data = text.toUtf8();
    std::unique_ptr<QRcode, void (*)(QRcode *)> code(
        QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char *>(data.constData()),
                          0, QR_ECLEVEL_M),
        QRcode_free);
    if (!code)
        return QStringLiteral("the text does not fit a QR code");
    const int quiet = 4;
    const int module = 6;
    // A code 21 modules wide gives (21 + 8) * 6 = 174 pixels a side.
    const int side = (code->width + 2 * quiet) * module;
    QByteArray raw;
    raw.reserve((side + 1) * side);
    for (int row = 0; row < side; ++row) {
        raw.append(char(0)); // filter type: none
        // Module coordinates are negative in the leading quiet zone: pixel row 0 gives -4 and row
        // 24 gives 0, the first row of the code.
        const int y = row / module - quiet;
        for (int column = 0; column < side; ++column) {
            const int x = column / module - quiet;
            // The range tests must precede the array access, as quiet-zone coordinates lie outside
            // the data. The lowest bit of a module byte is its colour.
            const bool dark = y >= 0 && y < code->width && x >= 0 && x < code->width
                              && (code->data[y * code->width + x] & 1);
            raw.append(dark ? char(0) : char(255));
        }
    }
    // compressBound gives the worst case to allocate; compress2 then overwrites packedSize with
    // the real length, to which the buffer is cut.
    uLongf packedSize = compressBound(uLong(raw.size()));
    QByteArray packed(qsizetype(packedSize), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef *>(raw.constData()), uLong(raw.size()), 9)
        != Z_OK)
        return QStringLiteral("the picture cannot be compressed");
    packed.truncate(qsizetype(packedSize));

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendBigEndian(header, quint32(side));
    appendBigEndian(header, quint32(side));
    // Bit depth 8 and colour type 0 (grayscale), then standard compression, standard filtering and
    // no interlacing. They must agree with the rows built above.
    header.append(char(8)).append(char(0)).append(char(0)).append(char(0)).append(char(0));
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", QByteArray());
    return KsefFiles::writeOwnerOnly(path, png);
}
