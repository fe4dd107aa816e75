#pragma once

#include <QLocale>
#include <QString>

// Date and time formats of the locale in the lengths the views use.

// The long date without its weekday and with the month's short name: "5. März 2024".
QString abbreviatedDateFormat(const QLocale &locale);
// The short date in digits with the full year and no leading zeros: "5.3.2024".
QString numericDateFormat(const QLocale &locale);
// The short time without seconds: "09:07".
QString shortenedTimeFormat(const QLocale &locale);
