/*
 * Checks DATEDIFF and now() by running SQL on a test database, and the C++ functions that read
 * database texts back into Qt dates and times. Both work with year-first, zero-padded text;
 * unreadable text gives NULL from DATEDIFF and an invalid value in C++.
 */
#include "support/testhome.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(SqlFunctions, DateDiffCountsDaysFromTheSecondDateToTheFirst)
{
    fv::test::TestHome home;
    auto db = home.createDatabase();
    struct Case {
        QVariant a, b, days;
    };
    // Calendar days are counted, not elapsed time: the leap year case spans almost three full days
    // but crosses only two midnights.
    const Case cases[] = {
        {"2026-12-14", "2026-12-01", 13},
        {"2026-12-01", "2026-12-14", -13},
        {"2024-03-01 23:59:59", "2024-02-28 00:00:01", 2}, // leap year, times ignored
        {"2026-12-14", "2026-12-14 18:00:00", 0},
        {QVariant(), "2026-12-14", QVariant()},
        {"não é data", "2026-12-14", QVariant()},
    };
    for (const Case &c : cases) {
        const QVariant result = db->scalar(u"select DATEDIFF(?, ?)", {c.a, c.b});
        // Compared first because a NULL converts to 0, which would pass for the same day.
        EXPECT_EQ(result.isNull(), c.days.isNull()) << c.a.toString().toStdString();
        if (!c.days.isNull()) {
            EXPECT_EQ(result.toInt(), c.days.toInt()) << c.a.toString().toStdString();
        }
    }
}

TEST(SqlFunctions, NowGivesTheLocalDateTimeText)
{
    fv::test::TestHome home;
    auto db = home.createDatabase();
    const QString now = db->scalar(u"select now()").toString();
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$)").match(now).hasMatch()) << now.toStdString();
    // Both sides use local time; a UTC date could differ by one day near midnight.
    EXPECT_EQ(db->scalar(u"select DATEDIFF(now(), date('now', 'localtime'))").toInt(), 0);
}

#include "common/dateformats.h"

TEST(DateFormats, DatabaseTextsReadBack)
{
    EXPECT_EQ(fv::fromDatabaseDate(u"2024-02-29"), QDate(2024, 2, 29));
    EXPECT_EQ(fv::fromDatabaseDate(u"2024-02-29 10:00:00"), QDate(2024, 2, 29)); // the date part of a date-time
    // Well formed, but 2023 has no 29 February.
    EXPECT_FALSE(fv::fromDatabaseDate(u"2023-02-29").isValid());
    EXPECT_FALSE(fv::fromDatabaseDate(u"29/02/2024").isValid());
    EXPECT_FALSE(fv::fromDatabaseDate(u"2024-2-9").isValid());
    EXPECT_EQ(fv::fromDatabaseTime(u"23:59:58"), QTime(23, 59, 58));
    EXPECT_FALSE(fv::fromDatabaseTime(u"24:00:00").isValid());
    EXPECT_EQ(fv::fromDatabaseDateTime(u"2026-12-14 08:30:15"), QDateTime(QDate(2026, 12, 14), QTime(8, 30, 15)));
    // A date alone reads as midnight.
    EXPECT_EQ(fv::fromDatabaseDateTime(u"2026-12-14"), QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
    // An incomplete time makes the whole value invalid instead of falling back to midnight.
    EXPECT_FALSE(fv::fromDatabaseDateTime(u"2026-12-14 8:30").isValid());
    EXPECT_FALSE(fv::fromDatabaseDateTime(u"").isValid());
}
