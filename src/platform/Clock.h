#pragma once

#include <QDateTime>

namespace kes {

// The one source of "now" for everything that depends on the date or time
// (listened-today day, file names, plans, sleep timer). Tests install a clock
// they can set and advance.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
    QDate today() const { return now().date(); }

    // The clock every part of the program asks; the system clock unless a test
    // installed another (the caller keeps ownership).
    static const Clock &current();
    static void install(const Clock *clock);
};

// A clock that stands still until it is set or advanced.
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime start)
        : m_now(std::move(start))
    {
    }
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &now) { m_now = now; }
    void advance(qint64 msecs) { m_now = m_now.addMSecs(msecs); }

private:
    QDateTime m_now;
};

} // namespace kes
