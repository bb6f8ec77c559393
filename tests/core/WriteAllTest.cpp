#include "core/text/WriteAll.h"

#include <QIODevice>

#include <gtest/gtest.h>

namespace {

// A device with room for `room` bytes: the write that reaches the end is
// taken in part without an error, as a full disk does; the next one fails
// with the system's reason.
class FullDevice : public QIODevice {
public:
    explicit FullDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }
    QByteArray data;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *bytes, qint64 n) override
    {
        const qint64 taken = std::min(n, m_room - qint64(data.size()));
        if (taken <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        data.append(bytes, taken);
        return taken;
    }

private:
    qint64 m_room;
};

TEST(WriteAll, GoesOnAfterAShortWriteUntilAllIsWrittenOrTheReasonIsKnown)
{
    const QByteArray bytes(100, 'x');
    const struct {
        qint64 room;
        bool written;
        const char *reason;
    } cases[] = {
        {1000, true, "Unknown error"},
        {100, true, "Unknown error"},
        {60, false, "No space left on device"},
        {0, false, "No space left on device"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.room);
        FullDevice device(c.room);
        EXPECT_EQ(WriteAll(device, bytes), c.written);
        EXPECT_EQ(device.data, bytes.first(std::min<qint64>(c.room, bytes.size())));
        EXPECT_EQ(device.errorString(), QString::fromLatin1(c.reason));
    }
}

} // namespace
