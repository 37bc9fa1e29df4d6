/*
 * Looks up the places of a postal code in a separate database file and offers them in a combo box.
 * fill checks the code, calls places for a fresh read and keeps what the user had typed. A failed
 * lookup is logged and leaves the list empty, so the place can still be typed into an editable
 * box.
 */
#include "PostCodes.h"

#include <Attachment.h>
#include <FbError.h>
#include <ILogging.h>
#include <Statement.h>
#include <Transaction.h>

#include <QComboBox>

// Opens nothing yet. The logger is not owned and may be null; otherwise it must outlive this
// object.
PostCodes::PostCodes(const QString &databasePath, ILogging *logger)
    : m_databasePath(databasePath)
    , m_logger(logger)
{}

void PostCodes::release()
{
    // Needs an object made with new, as createPostCodes does; it must not be touched after this
    // call.
    delete this;
}

QString PostCodes::databasePath() const
{
    return m_databasePath;
}

QStringList PostCodes::places(const QString &postalCode) const
{
    // The embedded engine opens the file in this process; it checks no password, so none
    // is kept in the program.
    fb::ConnectionParams params;
    params.path = m_databasePath;
    fb::Attachment attachment;
    attachment.attach(params);
    QStringList result;
    {
        // The inner block destroys the cursor, statement and transaction before the attachment
        // they use is detached.
        fb::TransactionOptions options;
        options.readOnly = true;
        fb::Transaction transaction(attachment, options);
        transaction.start();
        fb::Statement statement(attachment, transaction,
                                QStringLiteral("SELECT V FROM T WHERE C = ?"));
        statement.bind(0, postalCode);
        const std::unique_ptr<fb::Cursor> cursor = statement.openCursor();
        while (cursor->fetch())
            result.append(cursor->value(0).toString());
        transaction.commit();
    }
    attachment.detach();
    return result;
}

void PostCodes::fill(const QString &postalCode, QComboBox *comboBox)
{
    // A full code such as 00-950 has six characters; while one is still being typed, the box is
    // left alone.
    if (!comboBox || postalCode.size() != 6)
        return;
    // Taken before clear(), which would lose the text.
    const QString typed = comboBox->currentText();
    comboBox->clear();
    comboBox->setEditText(QString());
    try {
        comboBox->addItems(places(postalCode));
    } catch (const std::exception &error) {
        if (m_logger)
            m_logger->error(QStringLiteral("PostCodes::fill ") + QString::fromUtf8(error.what()));
    }
    if (typed.isEmpty()) {
        comboBox->setCurrentIndex(comboBox->count() > 0 ? 0 : -1);
        return;
    }
    // MatchFixedString ignores case, so a typed "warszawa" selects "Warszawa" from the list.
    const int index = comboBox->findText(typed, Qt::MatchFixedString);
    if (index >= 0)
        comboBox->setCurrentIndex(index);
    else if (comboBox->isEditable())
        comboBox->setEditText(typed);
}

ReleasePtr<IPostCodes> createPostCodes(const QString &databasePath, ILogging *logger)
{
    return ReleasePtr<IPostCodes>(new PostCodes(databasePath, logger));
}
