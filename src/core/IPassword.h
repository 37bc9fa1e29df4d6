#pragma once

#include "ITextBox.h"

// The optional start-up password as the text dialog and the settings page see it. The
// password is set while its file exists.
class IPassword : public ITextBox
{
public:
    // True when the password file exists.
    virtual bool isSet() const = 0;
    // Deletes the password file. True when no file remains; otherwise shows catalogue
    // message 11 and returns false.
    virtual bool remove() = 0;
};
