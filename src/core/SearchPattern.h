#pragma once

#include <QString>

// The longest text a search box takes: its LIKE pattern (a "%" at each end, every "%", "_"
// and "\" escaped) still fits the widest text parameter of the connection.
constexpr int kLongestSearchText = 4000;

// "CAST(? AS VARCHAR(n) CHARACTER SET WIN1250)": a LIKE pattern parameter with room for this
// pattern (a bare "?" the server would size after the column, refusing a longer pattern).
// The width grows in steps of 1024 up to the 8191 characters a text parameter of the UTF8
// connection holds.
QString likePatternParameter(const QString &pattern);
