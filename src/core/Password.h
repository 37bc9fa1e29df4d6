#pragma once

#include "IPassword.h"
#include "ReleaseDeleter.h"

#include <QByteArray>
#include <QString>

class ILogging;

// The kinds createPassword makes.
enum PasswordKind : int {
    PasswordKindSet = 0,     // asks for a new password and stores it
    PasswordKindValidate = 1 // asks for the stored password at start
};

// What both kinds share: caption, length limit, hidden entry, and the file whose
// presence means that a password is set. The file holds only a salted PBKDF2 hash of
// the password (never the password) and is readable by its owner alone.
class APassword : public IPassword
{
public:
    APassword(const QString &passwordFilePath, ILogging *logger);

    void release() override;
    QString getCaption() const override;
    int getMaxLength() const override;
    bool isPasswordMode() const override;
    bool isSet() const override;
    bool remove() override;

protected:
    const QString &passwordFilePath() const { return m_passwordFilePath; }
    ILogging *logger() const { return m_logger; }

private:
    QString m_passwordFilePath;
    ILogging *m_logger;
};

// Takes a new password of 7 to 30 ASCII letters and stores its hash; catalogue message
// 7 (length), 8 (other characters) or 9 (file not written) keeps the dialog open.
class PasswordSet : public APassword
{
public:
    using APassword::APassword;
    QString getPrompt() const override;
    bool accept(const QString &text) override;
};

// Compares an entry with the stored password. A wrong entry waits a moment (so that
// guessing is slow) and then shows catalogue message 10; the dialog stays open.
class PasswordValidate : public APassword
{
public:
    using APassword::APassword;
    QString getPrompt() const override;
    bool accept(const QString &text) override;
};

// Kind 0 a PasswordSet, kind 1 a PasswordValidate, over the password file; null for any
// other kind. The logger is not owned.
ReleasePtr<IPassword> createPassword(int kind, const QString &passwordFilePath, ILogging *logger);

// The pause after a wrong entry, in milliseconds (1000 unless changed); tests shorten
// it. Returns the previous value.
int setPasswordRetryDelay(int milliseconds);

// Why the password file cannot be what PasswordSet writes (a truncated or overwritten
// file, one that cannot be read); an empty text when it is sound or absent. Such a file
// accepts no password at all.
QString passwordFileDamage(const QString &passwordFilePath);

// Tells the user that the password file is damaged, which file, why, and how to get the
// program going again (remove the file, then set a new password); also logged.
void reportDamagedPasswordFile(const QString &passwordFilePath, const QString &damage,
                               ILogging *logger);
