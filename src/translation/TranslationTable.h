#pragma once

#include <span>

// One pair of the interface dictionary: a Polish text exactly as a form or the
// code holds it, and the Ukrainian text shown in its place.
struct TranslationPair
{
    const char16_t *polish;
    const char16_t *ukrainian;
};

// Captions of the links on the settings tab and in the cloud backup window. They
// read the same in both languages, so the windows and the dictionary share them.
inline constexpr char16_t makerWebSiteCaption[] = u"www.tavrenco.pl";
inline constexpr char16_t dropboxPageCaption[] = u"https://www.dropbox.com";
inline constexpr char16_t dropboxDownloadCaption[] = u"https://www.dropbox.com/install";
inline constexpr char16_t googleSignUpCaption[] = u"https://accounts.google.com/signup";
inline constexpr char16_t googleDrivePageCaption[] = u"https://www.google.com/drive/";

// Every pair in the order the dictionary is filled; a key may come more than once,
// and then its first text is the one that counts.
std::span<const TranslationPair> translationPairs();
