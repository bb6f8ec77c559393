/*
 * Tests the feedback module: the e-mail pattern, how the text sent is built from the choice and
 * its labels, which server replies count as success, and the POST itself against a local HTTP test
 * server. The FeedbackPost fixture starts a server whose handler copies the current reply under a
 * mutex, so a test can change the reply with answer() while the server thread reads it. Requests
 * to any path but the feedback script get a 404, so a wrong path shows up as a failed send.
 */
#include "HttpTestServer.h"
#include "core/online/Feedback.h"

#include <gtest/gtest.h>
#include <mutex>

using namespace Feedback;

// Accepted addresses may carry plus tags, hyphens, underscores and one-letter labels; rejected
// ones include a host with no dot, a trailing dot, blanks, a missing local part or label, a
// doubled '@', a non-ASCII local part, a trailing newline and the empty string.
TEST(Feedback, EmailPattern)
{
    struct Case {
        const char *address;
        bool valid;
    };
    const Case cases[] = {
        {"first.last+tag@my-host.example", true},
        {"a_b-c@x.io", true},
        {"a@b.c", true},
        {"a@b.c.d-e.f", true},
        {"a@b..c", true}, // the pattern lets dots run after the first one
        {"a@localhost", false},
        {"a@b.c.", false},
        {"a b@c.de", false},
        {"a@b c.de", false},
        {"@b.de", false},
        {"a@.de", false},
        {"a@@b.de", false},
        {"ä@b.de", false},
        {"a@b.de\n", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsValidEmail(QString::fromUtf8(c.address)), c.valid) << c.address;
}

TEST(Feedback, TextStartsWithTheEnglishLabel)
{
    // The label comes first and the message follows after a bare carriage return; with
    // Choice::None only the message is sent.
    EXPECT_EQ(FeedbackText(Choice::Like, kLikeLabel, kDislikeLabel, "Nice"), "I like it!\rNice");
    EXPECT_EQ(FeedbackText(Choice::Dislike, kLikeLabel, kDislikeLabel, "Slow"), "I dislike it!\rSlow");
    EXPECT_EQ(FeedbackText(Choice::None, kLikeLabel, kDislikeLabel, "Plain"), "Plain");
    // A translated interface: the server still reads the English label.
    EXPECT_EQ(
        FeedbackText(Choice::Like, "Gefällt mir!", "Gefällt mir nicht!", "Gut"), "I like it! (Gefällt mir!)\rGut");
    // When the caption passed differs from the English constant, the English label still leads and
    // the shown caption follows in parentheses.
    EXPECT_EQ(FeedbackText(Choice::Dislike, "Gefällt mir!", "Gefällt mir nicht!", "Nein"),
        "I dislike it! (Gefällt mir nicht!)\rNein");
}

// Surrounding whitespace is trimmed and what is left must equal "OK" exactly: letter case, inner
// blanks and trailing punctuation all make it a failure.
TEST(Feedback, OnlyAnExactOkIsSuccess)
{
    EXPECT_TRUE(IsSuccessReply("OK"));
    EXPECT_TRUE(IsSuccessReply(" OK\r\n"));
    EXPECT_TRUE(IsSuccessReply("\n\tOK \n"));
    EXPECT_FALSE(IsSuccessReply("ok"));
    EXPECT_FALSE(IsSuccessReply("O K"));
    EXPECT_FALSE(IsSuccessReply("OK.\r\n"));
    EXPECT_FALSE(IsSuccessReply(""));
}

namespace {

class FeedbackPost : public ::testing::Test {
protected:
    FeedbackPost()
        : server([this](const HttpTestServer::Request &request) {
              std::lock_guard lock(mutex);
              // The copy is taken under the lock so one reply is returned whole even while
              // answer() changes it from the test thread.
              HttpTestServer::Reply r = reply;
              if (request.path != "/php/feedback.php")
                  r.status = 404;
              return r;
          })
    {
        reply.body = "OK";
    }

    // Builds a request with a fixed caption and version, aimed at this fixture's server, with a
    // 2000 ms time-out; the choice is left to each test.
    Request request(const QString &message, const QString &email = {}) const
    {
        Request r;
        r.appCaption = QStringLiteral("QUORBIT - Cardwright");
        r.appVersion = QStringLiteral("2.5");
        r.serverHost = server.host();
        r.message = message;
        r.email = email;
        r.timeoutMs = 2000;
        return r;
    }
    void answer(const QByteArray &body, int status = 200)
    {
        std::lock_guard lock(mutex);
        reply.body = body;
        reply.status = status;
    }

    std::mutex mutex;
    HttpTestServer::Reply reply;
    // Declared after mutex and reply so both exist before the server's handler can run, and the
    // server, destroyed first, stops before they go.
    HttpTestServer server;
};

} // namespace

TEST_F(FeedbackPost, SendsTheFieldsInOrder)
{
    // Leading blanks and the trailing CR/LF are trimmed, while '&', '=', '+' and the non-ASCII
    // letter reach the server's parsed field unchanged.
    Request r = request(QStringLiteral("  Works well &= fast +1 ü\r\n"));
    r.choice = Choice::Like;
    EXPECT_EQ(Send(r), Outcome::Delivered);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].fields(),
        QStringList({"cmd=feedback", "appname=QUORBIT - Cardwright", "version=2.5",
            "feedback=I like it!\rWorks well &= fast +1 ü"}));

    // The address is trimmed and sent as a fifth field only when one is given; the Portuguese
    // caption is not the English label, so it appears in parentheses.
    r = request(QStringLiteral("Hello"), QStringLiteral("  me+cw@mail-host.example "));
    r.choice = Choice::Dislike;
    r.dislikeCaption = QStringLiteral("Não gostei!");
    EXPECT_EQ(Send(r), Outcome::Delivered);
    EXPECT_EQ(server.requests().back().fields(),
        QStringList({"cmd=feedback", "appname=QUORBIT - Cardwright", "version=2.5",
            "feedback=I dislike it! (Não gostei!)\rHello", "email=me+cw@mail-host.example"}));
}

TEST_F(FeedbackPost, NothingIsSentForAnEmptyMessageOrABadAddress)
{
    // A message of only whitespace counts as empty even with a choice set; both checks fail before
    // any connection, so the server sees none.
    Request choiceOnly = request(QStringLiteral(" \r\n\t "));
    choiceOnly.choice = Choice::Like;
    EXPECT_EQ(Send(choiceOnly), Outcome::EmptyMessage);
    EXPECT_EQ(Send(request(QStringLiteral("Hi"), QStringLiteral("me@localhost"))), Outcome::InvalidEmail);
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(FeedbackPost, AnythingButOkIsAFailure)
{
    struct Case {
        QByteArray body;
        int status;
        Outcome outcome;
    };
    // Surrounding whitespace around OK is accepted, but a lower-case reply, another word, or an
    // error status with an OK body all fail.
    const Case cases[] = {
        {" OK\r\n", 200, Outcome::Delivered}, {"ok", 200, Outcome::Failed}, {"ERROR", 200, Outcome::Failed},
        {"OK", 500, Outcome::Failed}, // plain HTTP raises on an error status
    };
    for (const Case &c : cases) {
        answer(c.body, c.status);
        EXPECT_EQ(Send(request(QStringLiteral("Hi"))), c.outcome) << c.body.constData() << c.status;
    }
}

TEST_F(FeedbackPost, ASilentServerFailsWithinTheTimeOuts)
{
    {
        std::lock_guard lock(mutex);
        // Silent mode makes the server take the request and never answer; the short time-out below
        // keeps the test quick, and the request is still recorded once.
        reply.mode = HttpTestServer::Reply::Silent;
    }
    Request r = request(QStringLiteral("Hi"));
    r.timeoutMs = 300;
    EXPECT_EQ(Send(r), Outcome::Failed);
    EXPECT_EQ(server.requests().size(), 1u);
}
