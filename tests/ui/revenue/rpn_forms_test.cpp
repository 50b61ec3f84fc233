// The RPN exchange as a new user meets it, in a copy of the demonstration
// company against the revenue stand-in: the RPN look-up form looks up the
// RPNs and applies them, notifies a new employee and gets its RPN; the
// employee form's "RPN" page shows it, refreshes it and clears it.  The
// forms are rendered to PNG files in the build folder.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <atomic>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "common/box_refusal.h"
#include "common/company_fixture.h"
#include "common/layout_check.h"
#include "common/revenue_standin.h"
#include "common/tab_round.h"
#include "common/test_certificate.h"
#include "common/test_support.h"
#include "common/windowed_prompter.h"
#include "company/first_start.h"
#include "data/cert_credentials.h"
#include "data/company_session.h"
#include "data/data_module.h"
#include "data/data_root.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "revenue/request_signature.h"
#include "revenue/ros_transport.h"
#include "revenue/ros_utils.h"
#include "revenue/rpn/rpn_lookup.h"
#include "ui/employees/employee_form.h"
#include "ui/employees/rpn_tab.h"
#include "ui/kit/date_box.h"
#include "ui/kit/grid_keys.h"
#include "ui/revenue/create_emp_rpn_form.h"
#include "ui/revenue/grid_titles.h"
#include "ui/revenue/req_rpn_form.h"
#include "ui/revenue/rpn_lookup_form.h"
#include "ui/revenue/rpn_reply.h"

namespace fs = std::filesystem;

namespace {

using namespace tv;

// One employee as the tests compare them: the number and the trimmed name, PPSN and employment ID
// fields of an EMPLOYEE row.
struct Person {
    int empNo;
    std::string first, last, ppsn, id;
};

// Wraps RpnOfEmployee with the person's fields. An empty `cessation` leaves out
// employmentCessationDate, so the RPN shows no cessation.
nlohmann::ordered_json Rpn(const Person& p, int number, const std::string& cessation = "") {
    nlohmann::ordered_json r = tvtest::RpnOfEmployee(p.first, p.last, p.ppsn, p.id, number);
    if (!cessation.empty()) r["employmentCessationDate"] = cessation;
    return r;
}

// Builds one reply of the look-up service. totalRPNCount always equals rpns.size(), so a reply
// with three RPNs reports three.
QJsonObject Reply(const std::vector<nlohmann::ordered_json>& rpns) {
    nlohmann::ordered_json reply = {{"employerName", "Tallyvane Demo Bakery Ltd"},
                                    {"employerRegistrationNumber", "8123456CH"},
                                    {"taxYear", 2025},
                                    {"totalRPNCount", rpns.size()},
                                    {"dateTimeEffective", "2025-03-14T09:00:00.000+0000"},
                                    {"rpns", rpns}};
    // Dumped compactly into a "body" field, the per-reply shape that standin_->script takes.
    return QJsonObject{{"body", QString::fromStdString(reply.dump())}};
}

// A local debugging proxy where the program expects one (127.0.0.1:8888):
// it tunnels each CONNECT to its target and notes the request line, so a
// test sees which requests went through it while TLS runs end to end.
class TunnelProxy {
public:
    // False when the port is taken (another proxy is running here).
    bool start() {
        // SO_REUSEADDR lets the port be bound again while an earlier socket on it is still
        // closing. It does not let two listeners share it, so bind still fails when another
        // program holds the port.
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(8888);
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A failed bind, listen or pipe leaves the descriptors open. The destructor closes them,
        // and no thread has been started.
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
            ::listen(listener_, 4) != 0 || ::pipe(wake_) != 0)
            return false;
        // The worker serves clients until the wake pipe becomes readable.
        worker_ = std::thread([this] { serve(); });
        return true;
    }
    // One byte on the pipe wakes every poll that watches wake_[0], both in wait and in tunnel, so
    // the worker leaves its loop and join returns. The byte is written only when a worker was
    // started, so join cannot wait on a thread that never ran.
    ~TunnelProxy() {
        stop_ = true;
        if (worker_.joinable()) {
            [[maybe_unused]] const auto n = ::write(wake_[1], "x", 1);
            worker_.join();
        }
        // Closes whichever of the three descriptors were opened. Those still at -1 are skipped.
        for (int fd : {listener_, wake_[0], wake_[1]})
            if (fd >= 0) ::close(fd);
    }
    // Returns a copy under the mutex, because the worker appends from its own thread while the
    // test reads.
    std::vector<std::string> connects() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return connects_;
    }

private:
    // Waits for `fd` (or the stop); false on the stop.
    bool wait(int fd) {
        // poll gets no timeout, so it blocks until `fd` or the pipe is readable. A readable pipe
        // returns false even when `fd` is ready too. The pipe byte is never read, so once the stop
        // is signalled every later wait returns false.
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        return ::poll(fds, 2, -1) > 0 && !(fds[1].revents & POLLIN);
    }
    // Serves one client at a time. The next accept waits until the current tunnel has finished.
    void serve() {
        // A failed accept is skipped and the loop waits again.
        while (wait(listener_)) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            tunnel(client);
            ::close(client);
        }
    }
    // Reads the request head up to its blank line, records the first line, and then relays bytes
    // both ways only for a CONNECT to the loopback.
    void tunnel(int client) {
        std::string head;
        char buf[16384];
        // Reads until the head's blank line has arrived. Reads append, so a head split over
        // several reads is still whole.
        while (head.find("\r\n\r\n") == std::string::npos && wait(client)) {
            const ssize_t n = ::read(client, buf, sizeof buf);
            // When the client closes or the read fails before the head is complete, nothing is
            // recorded.
            if (n <= 0) return;
            head.append(buf, static_cast<std::size_t>(n));
        }
        const std::string line = head.substr(0, head.find("\r\n"));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Recorded before the target is checked, so a request for any other host still shows
            // in connects() even though it is not tunnelled.
            connects_.push_back(line);
        }
        // "CONNECT 127.0.0.1:port HTTP/1.1": only the loopback is tunnelled.
        const auto colon = line.rfind(':');
        // rfind with position 0 is a starts-with test. `colon` is the last ':' in the line, which
        // is the port's, because "HTTP/1.1" has none.
        if (line.rfind("CONNECT 127.0.0.1:", 0) != 0 || colon == std::string::npos) return;
        const int target = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        // atoi reads the digits after the colon and stops at the following space. For example,
        // ":4431 HTTP/1.1" gives port 4431.
        to.sin_port = htons(static_cast<std::uint16_t>(std::atoi(line.c_str() + colon + 1)));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // When the target cannot be reached, the client gets no reply; serve closes it after
        // tunnel returns.
        if (::connect(target, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            ::close(target);
            return;
        }
        // After this reply the client runs TLS straight to the target through the relay below. The
        // proxy only copies bytes and sees nothing of the traffic but its CONNECT line.
        const std::string ok = "HTTP/1.1 200 Connection established\r\n\r\n";
        if (::write(client, ok.data(), ok.size()) < 0) return;
        // Watches both ends of the tunnel and the wake pipe, so the destructor can end a tunnel
        // that is still open.
        pollfd fds[3] = {{client, POLLIN, 0}, {target, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // Stops on a poll error or on the stop signal.
        while (::poll(fds, 3, -1) > 0 && !(fds[2].revents & POLLIN)) {
            bool open = true;
            // i = 0 copies client to target and i = 1 copies target to client, using fds[1 - i] as
            // the other end. POLLHUP is taken too, so a closed peer is read, returns 0 and ends
            // the relay. A short write also ends it.
            for (int i = 0; i < 2 && open; ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
                const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
                open = n > 0 && ::write(fds[1 - i].fd, buf, static_cast<std::size_t>(n)) == n;
            }
            if (!open) break;
        }
        ::close(target);
    }

    // The listener and both pipe ends start at -1, so the destructor can tell which ones were
    // opened.
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    std::thread worker_;
    mutable std::mutex mutex_;
    std::vector<std::string> connects_;
};

// Each test runs in a copy of the demonstration company under a temporary data root. The fixture
// provides an RpnExchange aimed at standin_, signed with a test certificate and held to a fixed
// clock, so request IDs and year checks repeat from run to run.
class RpnForms : public ::testing::Test {
protected:
    void SetUp() override {
        // Both skips come before any state is changed, so TearDown has nothing set up to undo.
        if (const std::string why = tvtest::RevenueStandin::Unavailable(); !why.empty())
            GTEST_SKIP() << why;
        if (!tvtest::HaveOpenssl()) GTEST_SKIP() << "the openssl command is not installed";
        ForgetCertCredentials();
        homeEnv_.emplace("TALLYVANE_HOME", (dir_ / "data").string());
        ASSERT_TRUE(EnsureDataRoot(tv::CurrentPrompter()));
        tvtest::Session().Data().SetDataPath(YearFolder() / "001");
        tvtest::Session().SetDemoCompany(true);
        fs::create_directories(dir_ / "standin");
        fs::create_directories(dir_ / "cert");
        cert_ = tvtest::MakeTestCertificate(dir_ / "cert");
        standin_.emplace(dir_ / "standin");
        // All three origins name standin_, so whichever one a request uses, standin_ receives and
        // records it.
        ex_.service.origins = {standin_->origin(), standin_->origin(), standin_->origin()};
        ex_.service.caFile = standin_->caFile();
        // Signs each request with the test certificate. The password callback remembers the hash
        // itself and returns it, so no password dialog ever comes up and no test needs to answer
        // one.
        ex_.sign = [this](const SigningInputs& in) {
            return SignRosRequest(
                in, cert_.p12,
                [] {
                    RememberCertPassword(tvtest::kCertPasswordHash);
                    return std::string(tvtest::kCertPasswordHash);
                },
                tv::CurrentPrompter());
        };
        // The clock reads ten o'clock (10 * 3600 seconds past midnight) on one fixed day. The
        // generated request ID checked in the demonstration test is built from it.
        ex_.now = [] { return DateTime{Date::fromYmd(2025, 3, 17), 10 * 3600}; };
        png_ = fs::path(TV_REVENUE_PNG_DIR);
        fs::create_directories(png_);
    }
    void TearDown() override {
        tvtest::Session().SetDemoCompany(false);
        tvtest::Session().Data().CloseDatasets();
        tvtest::Session().Data().CloseFiles();
        tvtest::Session().Data().SetDataPath({});
        ForgetCertCredentials();
    }
    xbase::Database& db() { return tvtest::Session().Data().PayrollData(); }
    // Reads every EMPLOYEE row in cursor order, with the text fields trimmed of blanks so they
    // compare with plain strings.
    std::vector<Person> employees() {
        std::vector<Person> people;
        auto c = db().cursor("EMPLOYEE");
        for (bool ok = c.first(); ok; ok = c.next())
            people.push_back({static_cast<int>(c.getInt("EMPNO")), TrimBlanks(c.getString("FNAME")),
                              TrimBlanks(c.getString("LNAME")), TrimBlanks(c.getString("RSINO")),
                              TrimBlanks(c.getString("EMPL_ID"))});
        return people;
    }
    // Seeks the employee number on Tag1. EXPECT rather than ASSERT records a missing number as a
    // failure and still returns the cursor to the caller.
    xbase::Cursor employee(int empNo) {
        auto c = db().cursor("EMPLOYEE");
        c.setTag("Tag1");
        EXPECT_TRUE(c.seek(static_cast<double>(empNo)));
        return c;
    }
    // Each TRANSLOG row becomes "action|detail|employee number". For example, an applied RPN 1 for
    // employee 12 gives "RPN|Applied RPN: 1|12".
    std::vector<std::string> audit() {
        std::vector<std::string> lines;
        auto c = db().cursor("TRANSLOG");
        for (bool ok = c.first(); ok; ok = c.next())
            lines.push_back(TrimBlanks(c.getString("AUDACTION")) + "|" +
                            TrimBlanks(c.getString("AUDDET1")) + "|" +
                            std::to_string(c.getInt("EMPNO")));
        return lines;
    }
    // Pending events run first, so the layout is settled before LayoutFaults and grab look at it.
    void grab(QWidget& w, const std::string& name) {
        QApplication::processEvents();
        EXPECT_THAT(tvtest::LayoutFaults(w), ::testing::IsEmpty()) << name;
        ASSERT_TRUE(w.grab().save(QString::fromStdString((png_ / (name + ".png")).string())));
    }
    bool audited(const std::string& line) {
        const auto lines = audit();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    tvtest::TempDir dir_;
    std::optional<tvtest::ScopedEnv> homeEnv_;
    tvtest::TestCertificate cert_;
    std::optional<tvtest::RevenueStandin> standin_;
    RpnExchange ex_;
    fs::path png_;
    ScriptedPrompter prompter_;
    ScopedPrompter scope_{prompter_};
};

TEST_F(RpnForms, AfterTheYearTheLookupFormSaysAtOnceThatRpnsAreGone) {
    // Moves the clock into the following year, past the year whose RPNs the form deals with.
    ex_.now = [] { return DateTime{Date::fromYmd(2026, 1, 12), 9 * 3600}; };
    TfrmLookupRPNs form(tvtest::Session(), ex_, RpnLookupFormOptions{true, {}});
    // Queued before prepare, because prepare shows the year-closed message.
    prompter_.answer(PromptButton::Ok);
    form.prepare();
    form.show();
    ASSERT_EQ(prompter_.shownTexts().size(), 1u);
    EXPECT_EQ(prompter_.shownTexts()[0],
              "2025 RPNs are no longer available from Revenue.\r\nPlease contact Revenue for "
              "further information.");
    EXPECT_FALSE(form.btnSubmit->isEnabled());
    EXPECT_FALSE(form.btnSubmit->toolTip().isEmpty());
    // The message comes from the date alone, before any request is made.
    EXPECT_TRUE(standin_->received().empty()) << "nothing is asked of the service";
    grab(form, "rpn_lookup_year_closed");
}

// The testing panel's debugging-proxy box starts unticked; while it is
// ticked the look-up's requests go through the local debugging proxy, with
// the service's certificate still verified end to end; unticked, none do.
TEST_F(RpnForms, LookupGoesThroughTheDebugProxyOnlyWhileItsBoxIsTicked) {
    TunnelProxy proxy;
    if (!proxy.start()) GTEST_SKIP() << "127.0.0.1:8888 is taken by another program";
    std::vector<nlohmann::ordered_json> rpns;
    for (const Person& p : employees()) rpns.push_back(Rpn(p, 1));
    // Three replies: one for the look-up that prepare makes, and one for each of the two Submit
    // clicks.
    standin_->script(QJsonArray{Reply(rpns), Reply(rpns), Reply(rpns)});
    TfrmLookupRPNs form(tvtest::Session(), ex_, RpnLookupFormOptions{true, {}});
    prompter_.answer(PromptButton::Ok);
    form.prepare();  // the look-up that is due, before any box is touched
    form.show();
    ASSERT_TRUE(form.cbDebugProxy->isVisible());
    EXPECT_FALSE(form.cbDebugProxy->isChecked());
    EXPECT_TRUE(proxy.connects().empty());

    // Ticked from the keyboard, as the panel's other boxes are.
    form.cbDebugProxy->setFocus();
    // Space on a focused check box toggles it, so the tick goes through the same keyboard path a
    // user takes.
    QTest::keyClick(form.cbDebugProxy, Qt::Key_Space);
    ASSERT_TRUE(form.cbDebugProxy->isChecked());
    grab(form, "rpn_lookup_debug_proxy");
    prompter_.answer(PromptButton::Ok);
    form.btnSubmit->click();
    EXPECT_EQ(prompter_.shownTexts().back().rfind("Lookup Successful", 0), 0u)
        << prompter_.shownTexts().back();
    // One CONNECT, naming standin_'s port: only the ticked submit used the proxy, and prepare's
    // look-up did not.
    ASSERT_EQ(proxy.connects().size(), 1u);
    EXPECT_EQ(proxy.connects()[0],
              "CONNECT 127.0.0.1:" + std::to_string(standin_->port()) + " HTTP/1.1");

    // Unticks the box with the same key. The next submit must reach standin_ directly, so the
    // proxy's count stays at one while standin_ receives its third request.
    QTest::keyClick(form.cbDebugProxy, Qt::Key_Space);
    prompter_.answer(PromptButton::Ok);
    form.btnSubmit->click();
    EXPECT_EQ(prompter_.shownTexts().back().rfind("Lookup Successful", 0), 0u);
    EXPECT_EQ(proxy.connects().size(), 1u);
    EXPECT_EQ(standin_->received().size(), 3u);
}

// A request ID with other characters than letters, digits, "-" and "_" is
// refused once, whether the box is left by Return or Enter (which would
// press "Request RPNs", the default button), by Tab or by a click on
// "Register New Employees"; nothing is asked of the service.
TEST_F(RpnForms, ARefusedRequestIdIsSaidOnceAndNothingIsSent) {
    // Taken before the new employee is added, so the reply below holds RPNs only for the
    // demonstration employees.
    const std::vector<Person> demo = employees();
    tvtest::AddRow("EMPLOYEE", {{"EMPNO", 60},
                                {"FNAME", "Niamh"},
                                {"LNAME", "Kelly"},
                                {"RSINO", "7766554W"},
                                {"EMPL_ID", "TV01"},
                                {"STARTDATE", Date::fromYmd(2025, 3, 10)},
                                {"TAXBASIS", "E"}});
    std::vector<nlohmann::ordered_json> rpns;
    for (const Person& p : demo) rpns.push_back(Rpn(p, 1));
    standin_->script(QJsonArray{Reply(rpns)});
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    ScopedPrompter scope(windowed);
    TfrmLookupRPNs form(tvtest::Session(), ex_, RpnLookupFormOptions{true, {}});
    windowed.answer(PromptButton::Ok);  // "Lookup Successful"
    form.prepare();
    form.show();
    // The request ID box and "Register New Employees" are on this page.
    form.pageControl->setCurrentWidget(form.TabNoRPNs);
    ASSERT_TRUE(form.btnRequestNew->isEnabled());
    // The count of requests so far. Any request after it counts as "sent".
    const std::size_t asked = standin_->received().size();
    // The last argument returns "sent" once standin_ has received more requests than `asked`, and
    // "" otherwise. A refused ID that still reached the service therefore shows as a fault.
    EXPECT_THAT(tvtest::RefusalFaults(&form,
                                      {"edtRequestID", "17Mar25/1",
                                       "Only letters, numbers, dash (-) or underscore (_) allowed"},
                                      windowed, form.btnRequestNew,
                                      [&] {
                                          return standin_->received().size() == asked
                                                     ? std::string()
                                                     : std::string("sent");
                                      }),
                ::testing::IsEmpty());
    EXPECT_EQ(windowed.shown().back().caption, "Request ID");
    // Never two messages on screen at once, whichever way the box was left.
    EXPECT_EQ(windowed.mostAtOnce(), 1);
}

// The "since" date of a request: text that is no date, or a date later
// than the last check (RPNs issued in between would be missed), is said
// once whichever way its box is left, and that key or click sends nothing
// (before, text that was no date was passed over without a word and the
// request sent for the date the box held before).  Pressed by its key
// with the box never left, "Request RPNs" says the same and sends nothing.
TEST_F(RpnForms, ARefusedSinceDateIsSaidOnceAndNothingIsSent) {
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    ScopedPrompter scope(windowed);
    // Stores a last look-up date in ACCOUNT, so the form fills and enables the "since" box from
    // it.
    tvtest::InAction([&] {  // a look-up was made before
        auto account = tvtest::Session().PayrollData().cursor("ACCOUNT");
        ASSERT_TRUE(account.first());
        account.edit();
        account.setDate("RPN_LDate", Date::fromYmd(2025, 3, 10));
        account.post();
    });
    TfrmLookupRPNs form(tvtest::Session(), ex_, RpnLookupFormOptions{true, {}});
    form.prepare();
    form.show();
    ASSERT_TRUE(form.edtLastRPNUpdate->isEnabled());
    ASSERT_TRUE(form.btnSubmit->isEnabled());
    // The box's date before any refusal. Each refused entry must leave it unchanged.
    const QDate since = form.edtLastRPNUpdate->date();
    const std::size_t asked = standin_->received().size();
    const auto sent = [&] {
        return standin_->received().size() == asked ? std::string() : std::string("sent");
    };
    const std::string notADate = "'31/02/2025' is not a valid date (DD/MM/YYYY).";
    // Two days after the stored date, formatted as the box shows dates. That is later than the
    // last check, so it must be refused.
    const QString later = since.addDays(2).toString("dd/MM/yyyy");
    for (const tvtest::RefusedBox& box :
         {tvtest::RefusedBox{"edtLastRPNUpdate", "31/02/2025", notADate},
          tvtest::RefusedBox{"edtLastRPNUpdate", later,
                             "Date cannot be moved foward.\r\nRPNs issued at an earlier date "
                             "could be missed.",
                             false}}) {
        SCOPED_TRACE(box.typed.toStdString());
        EXPECT_THAT(tvtest::RefusalFaults(&form, box, windowed, form.btnSubmit, sent),
                    ::testing::IsEmpty());
        // A refused entry puts back the date the box held, rather than keeping the typed text or
        // an adjusted date.
        EXPECT_EQ(form.edtLastRPNUpdate->date(), since);
    }
    // Sets the text without focus ever leaving the box, so only the button's own check can refuse
    // it.
    form.edtLastRPNUpdate->setText("31/02/2025");
    EXPECT_EQ(windowed.saidBy([&] { form.btnSubmit->click(); }),
              std::vector<std::string>{notADate});
    EXPECT_EQ(sent(), "");
    EXPECT_EQ(windowed.mostAtOnce(), 1);
}

TEST_F(RpnForms, DemonstrationCompanyLooksUpNotifiesShowsRefreshesAndClears) {
    const std::vector<Person> demo = employees();
    ASSERT_FALSE(demo.empty());
    // A new employee the revenue service does not know yet.
    const Person added{60, "Niamh", "Ó Ceallaigh", "7766554W", "TV01"};
    tvtest::AddRow("EMPLOYEE", {{"EMPNO", added.empNo},
                                {"FNAME", added.first.c_str()},
                                {"LNAME", added.last.c_str()},
                                {"RSINO", added.ppsn.c_str()},
                                {"EMPL_ID", added.id.c_str()},
                                {"STARTDATE", Date::fromYmd(2025, 3, 10)},
                                {"TAXBASIS", "E"}});
    // Three replies in order: the look-up on opening, the new employee's notification, and the
    // refresh from the employee form with RPN 2 and a cessation date.
    std::vector<nlohmann::ordered_json> rpns;
    for (const Person& p : demo) rpns.push_back(Rpn(p, 1));
    standin_->script(
        QJsonArray{Reply(rpns), Reply({Rpn(added, 1)}), Reply({Rpn(added, 2, "2025-03-31")})});

    // Opening the form looks up what is due.
    TfrmLookupRPNs form(tvtest::Session(), ex_, RpnLookupFormOptions{true, {}});
    // The Ok is for the success message that prepare's look-up shows.
    prompter_.answer(PromptButton::Ok);
    form.prepare();
    form.show();
    // Both counts equal demo.size(), because the reply holds one RPN per demonstration employee
    // and each of them is updated.
    ASSERT_EQ(prompter_.shownTexts().back(),
              "Lookup Successful\r\n\r\nRPNs Retrieved: " + std::to_string(demo.size()) +
                  "\r\n\r\nNo Errors\r\n\r\nEmployees Updated: " + std::to_string(demo.size()));
    for (const Person& p : demo) {
        auto e = employee(p.empNo);
        EXPECT_EQ(TrimBlanks(e.getString("RPNNum")), "1") << p.empNo;
        // The employee record carries the amounts of the applied RPN, not just its number.
        EXPECT_EQ(e.getMoney("LPT_AMT"), Money::parseOrThrow("120.5"));
        EXPECT_EQ(e.getMoney("USCRATE2"), Money::fromEuros(2));
        EXPECT_TRUE(audited("RPN|Applied RPN: 1|" + std::to_string(p.empNo)));
    }
    // The look-up's own audit row names no employee, so its employee number is 0.
    EXPECT_TRUE(audited("RPN|RPN lookup: " + std::to_string(demo.size()) + " RPNs|0"));
    EXPECT_EQ(form.dgRPNs->model()->rowCount(), static_cast<int>(demo.size()));
    form.pageControl->setCurrentWidget(form.TabRawRPNs);
    grab(form, "rpn_lookup");

    // The new employee is listed, ticked, and notified.
    form.pageControl->setCurrentWidget(form.TabNoRPNs);
    // The added employee has no RPN in the first reply, so it is the single row listed for
    // notification.
    ASSERT_EQ(form.dgNewEmployees->model()->rowCount(), 1);
    EXPECT_EQ(form.edtNewEmployees->text(), "1");
    EXPECT_TRUE(form.btnRequestNew->isEnabled());
    // The request ID comes from ex_.now's fixed clock.
    EXPECT_EQ(form.edtRequestID->text(), "17Mar25_100000");
    grab(form, "new_employee_notification");
    prompter_.answer(PromptButton::Ok);
    form.btnRequestNew->click();
    EXPECT_EQ(prompter_.shownTexts().back(),
              "Notification Successful\r\n\r\nRPNs Retrieved: 1\r\n\r\nAll PPSNs registered "
              "with Revenue\r\n\r\nNo Errors\r\n\r\nNew Employee RPNs Updated: 1");
    EXPECT_EQ(TrimBlanks(employee(added.empNo).getString("RPNNum")), "1");
    EXPECT_EQ(form.dgNewEmployees->model()->rowCount(), 0);
    const auto sent = standin_->received();
    ASSERT_EQ(sent.size(), 2u);
    for (const QJsonObject& r : sent) EXPECT_TRUE(r["problems"].toArray().isEmpty());
    // The accented first letter of the family name is sent without its accent in the notification
    // body.
    EXPECT_NE(sent[1]["body"].toString().toStdString().find(R"("familyName":"O Ceallaigh")"),
              std::string::npos);
    form.close();

    // The employee form's RPN page: shown, refreshed from the service,
    // cleared.
    TfrmEmployee employees(db(), false);
    // The tab's refresh uses the same exchange, so it reaches standin_ and takes the third
    // scripted reply.
    employees.setRpnLookup([this](int empNo) {
        return LookupEmployeeRPN(tvtest::Session(), empNo, ex_, tv::CurrentPrompter());
    });
    employees.FormShow(added.empNo);
    employees.show();
    auto* tab = employees.findChild<RpnTab*>();
    ASSERT_NE(tab, nullptr);
    employees.PageControl1->setCurrentWidget(tab);
    EXPECT_EQ(tab->edtRPNNum->text(), "1");
    EXPECT_EQ(tab->edtROSStatus->text(), "Current");
    EXPECT_EQ(tab->grdRPNs->model()->rowCount(), 1);
    // A current RPN shows btnWeekOne.
    EXPECT_TRUE(tab->btnWeekOne->isVisible());
    grab(employees, "employee_rpn_tab");

    prompter_.answer(PromptButton::Ok);
    tab->btnLookupRPN->click();
    EXPECT_EQ(prompter_.shownTexts().back(),
              "RPN Retrieved\r\n\r\nPPSN: 7766554W\r\nEmployment ID: TV01");
    EXPECT_EQ(tab->edtRPNNum->text(), "2");
    EXPECT_EQ(tab->edtROSStatus->text(), "Ceased");
    EXPECT_EQ(tab->edtCessDate->text(), "31/03/2025");
    EXPECT_EQ(tab->grdRPNs->model()->rowCount(), 2);
    // The refresh asks for this one employee by employer number, tax year, PPSN and employment ID,
    // with the software name and version in the query.
    EXPECT_EQ(standin_->received().at(2)["target"].toString().toStdString(),
              "/paye-employers/v1/rest/rpn/8123456CH/2025/7766554W-TV01?softwareUsed=Tallyvane&"
              "softwareVersion=25.00.00");
    grab(employees, "employee_rpn_tab_ceased");
    // Asked again, nothing has changed.
    standin_->script(QJsonArray{Reply({Rpn(added, 2, "2025-03-31")})});
    // The reply repeats RPN 2 unchanged, so the status check finds nothing new to report.
    prompter_.answer(PromptButton::Ok);
    tab->checkRosStatus();
    EXPECT_EQ(prompter_.shownTexts().back(), "No change to ROS Status");

    // Enter keeps everything: the question defaults to No.
    prompter_.answerDefault();
    // answerDefault takes the question's default button, No here, so the RPNs must still be there
    // afterwards.
    tab->btnClearRPNs->click();
    EXPECT_EQ(prompter_.shown().back().caption, "Clear all RPNs");
    EXPECT_EQ(prompter_.shown().back().defaultButton, PromptButton::No);
    EXPECT_FALSE(TrimBlanks(employee(added.empNo).getString("RPNNum")).empty());
    // Answers are used in order: Yes for the question, then Ok for the result message.
    prompter_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    tab->btnClearRPNs->click();
    EXPECT_EQ(prompter_.shownTexts().back(), "RPNs deleted, tax basis reset to Emergency");
    auto e = employee(added.empNo);
    EXPECT_EQ(TrimBlanks(e.getString("RPNNum")), "");
    EXPECT_EQ(e.getString("TAXBASIS"), "E");
    EXPECT_TRUE(e.getMoney("LPT_AMT").isZero());
    EXPECT_EQ(tab->grdRPNs->model()->rowCount(), 0);
    EXPECT_TRUE(audited("RPN|Cleared RPN|" + std::to_string(added.empNo)));
    employees.close();
}

}  // namespace

namespace {

// Builds a two-RPN reply file, opens it through the form's file chooser, and creates the employees
// from it. The checks cover the status bar, the Close button and the stored records.
TEST(CreateEmployeesFromRpnForm, AFileOfRpnsBecomesTheNewCompanysEmployees) {
    tvtest::CompanyFixture company;
    tvtest::AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}, {"COMP_ID", "NC"}});
    tvtest::TempDir dir;
    const fs::path file = dir / "rpns.json";
    // The empNo of 0 is not read by Rpn. The second RPN has no employment ID, so its employee
    // takes the form's default ID.
    std::vector<nlohmann::ordered_json> rpns = {Rpn({0, "Mary Ann", "Ó Sé", "1234567T", "1"}, 1),
                                                Rpn({0, "Liam", "Byrne", "7654321G", ""}, 3)};
    nlohmann::ordered_json reply = {
        {"employerName", "New Co"}, {"employerRegistrationNumber", "9001234H"},   {"taxYear", 2025},
        {"totalRPNCount", 2},       {"dateTimeEffective", "2025-02-20T09:00:00"}, {"rpns", rpns}};
    std::ofstream(file) << reply.dump(2);
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    // The chooser lambda returns the reply file at once, so mnuOpenFile reads it with no file
    // dialog.
    TCreateEmpRPNForm form(company.session(), RpnExchange{}, true, [file] { return file; });
    ASSERT_TRUE(form.prepare());
    EXPECT_EQ(form.edtDefaultID->text(), "NC01");
    // The default ID box cannot hold more than EMPL_ID's field width.
    EXPECT_EQ(form.edtDefaultID->maxLength(), 20);  // EMPL_ID's width
    form.show();
    form.mnuOpenFile->trigger();
    EXPECT_EQ(form.grdRPNs->model()->rowCount(), 2);
    EXPECT_TRUE(form.btnImport->isEnabled());
    const fs::path png = TV_REVENUE_PNG_DIR;
    fs::create_directories(png);
    QApplication::processEvents();
    EXPECT_THAT(tvtest::LayoutFaults(form), ::testing::IsEmpty()) << "create_employees_rpn";
    ASSERT_TRUE(
        form.grab().save(QString::fromStdString((png / "create_employees_rpn.png").string())));
    // The chosen interval applies to every employee created. Fortnightly is stored as PAYPERIOD
    // "F", checked at the end.
    form.rbFortnight->setChecked(true);
    // The status bar names each employee as it is created, then clears.
    QStringList status;
    // Every status text is recorded in order. The empty string at the end is the clearing after
    // the last employee.
    QObject::connect(form.stbStatus, &QStatusBar::messageChanged,
                     [&status](const QString& text) { status << text; });
    prompter.answer(PromptButton::Ok);
    form.btnImport->click();
    EXPECT_EQ(prompter.shownTexts().back(), "2 Employees created from RPN");
    EXPECT_EQ(status,
              (QStringList{"Adding: Mary Ann Ó Sé 1234567T", "Adding: Liam Byrne 7654321G", ""}));
    EXPECT_EQ(form.grdEmployees->model()->rowCount(), 2);
    EXPECT_EQ(form.btnCancel->text(), "Close");
    QApplication::processEvents();
    EXPECT_THAT(tvtest::LayoutFaults(form), ::testing::IsEmpty()) << "create_employees_rpn_done";
    ASSERT_TRUE(
        form.grab().save(QString::fromStdString((png / "create_employees_rpn_done.png").string())));
    auto e = company.db().cursor("EMPLOYEE");
    // The last record is the second RPN's employee, the one without an employment ID.
    ASSERT_TRUE(e.last());
    EXPECT_EQ(TrimBlanks(e.getString("EMPL_ID")), "NC01");  // the default
    EXPECT_EQ(e.getString("PAYPERIOD"), "F");
}

// The grid of created employees lets the clerk give one of them another
// pay interval; the employee record gets it, the others keep theirs.  An
// interval that cannot be written is said once, after the grid has closed
// the cell's list (it used to be said from inside the grid's commit, which
// the message's window made commit a second time), and the cell shows the
// interval stored.
TEST(CreateEmployeesFromRpnForm, AnIntervalChosenInTheGridIsTheEmployeesPayInterval) {
    // Creates two employees, changes one employee's interval in the grid and checks the stored
    // records. It then deletes the other employee's record so the write is refused, and checks
    // that the refusal is said once, after the cell's list has closed.
    tvtest::CompanyFixture company;
    tvtest::AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}, {"COMP_ID", "NC"}});
    tvtest::TempDir dir;
    const fs::path file = dir / "rpns.json";
    std::vector<nlohmann::ordered_json> rpns = {Rpn({0, "Aoife", "Byrne", "1234567T", "1"}, 1),
                                                Rpn({0, "Liam", "Walsh", "7654321G", "1"}, 2)};
    nlohmann::ordered_json reply = {
        {"employerName", "New Co"}, {"employerRegistrationNumber", "9001234H"},   {"taxYear", 2025},
        {"totalRPNCount", 2},       {"dateTimeEffective", "2025-02-20T09:00:00"}, {"rpns", rpns}};
    std::ofstream(file) << reply.dump(2);
    // Whether the cell's list was still open, inside the grid's commit, when
    // a message without a scripted answer came up.
    QPointer<QComboBox> list;
    // Stays false unless a message that has no queued answer comes up while the tracked list is
    // still visible.
    bool saidWithTheListOpen = false;
    // The callback runs as a message comes up. The QPointer turns null when the combo box is
    // destroyed, so the check never touches a deleted widget.
    tvtest::WindowedPrompter prompter([&](const std::string&) {
        saidWithTheListOpen = saidWithTheListOpen || (list && list->isVisible());
    });
    ScopedPrompter scope(prompter);
    TCreateEmpRPNForm form(company.session(), RpnExchange{}, true, [file] { return file; });
    ASSERT_TRUE(form.prepare());
    form.show();
    form.mnuOpenFile->trigger();
    // Only the count of employees created needs an answer. Later messages reach the callback.
    prompter.answer(PromptButton::Ok);
    form.btnImport->click();
    QAbstractItemModel* model = form.grdEmployees->model();
    ASSERT_EQ(model->rowCount(), 2);
    // Column 5 holds the pay interval. Row 1 is the second employee created.
    const QModelIndex liam = model->index(1, 5);
    EXPECT_EQ(liam.data().toString(), "Weekly");
    // Only the interval is for the clerk to change.
    EXPECT_FALSE(model->flags(model->index(1, 1)) & Qt::ItemIsEditable);
    ASSERT_TRUE(model->flags(liam) & Qt::ItemIsEditable);

    form.grdEmployees->setCurrentIndex(liam);
    form.grdEmployees->edit(liam);
    auto* box = form.grdEmployees->findChild<QComboBox*>("cboPayInterval");
    ASSERT_NE(box, nullptr);
    // Three intervals: Weekly, Fortnightly and Monthly.
    ASSERT_EQ(box->count(), 3);
    box->setCurrentIndex(box->findText("Monthly"));
    QTest::keyClick(box, Qt::Key_Return);
    // The view commits the choice on its next turn, and it is written on
    // the turn after.
    QApplication::processEvents();
    // Two turns: the first lets the view commit the editor's choice, and the second lets the write
    // to the employee record run.
    QApplication::processEvents();
    EXPECT_EQ(liam.data().toString(), "Monthly");

    auto employee = [&](int empNo) {
        auto c = company.db().cursor("EMPLOYEE");
        c.setTag("Tag1");
        EXPECT_TRUE(c.seek(static_cast<double>(empNo)));
        return c.getString("PAYPERIOD");
    };
    const int liamNo = model->index(1, 0).data().toInt();
    const int aoifeNo = model->index(0, 0).data().toInt();
    // The chosen employee now has "M". The other keeps "W", the interval used when the employees
    // were created.
    EXPECT_EQ(employee(liamNo), "M");
    EXPECT_EQ(employee(aoifeNo), "W");
    bool audited = false;
    auto audit = company.db().cursor("TRANSLOG");
    // Looks for a "Pay Interval" audit row for this employee. Any one matching row makes `audited`
    // true.
    for (bool ok = audit.first(); ok; ok = audit.next())
        audited = audited || (TrimBlanks(audit.getString("AUDDET1")) == "Pay Interval" &&
                              audit.getInt("EMPNO") == liamNo);
    EXPECT_TRUE(audited);
    // The write and its audit added no messages beyond the count of employees created.
    EXPECT_EQ(prompter.shownTexts().size(), 1u);  // only the count of employees created

    // Aoife's record gone from under the grid: the write is refused.
    tvtest::InAction([&] {
        // The record is deleted underneath the grid, so the next interval write finds no employee.
        auto gone = company.db().cursor("EMPLOYEE");
        gone.setTag("Tag1");
        ASSERT_TRUE(gone.seek(static_cast<double>(aoifeNo)));
        gone.deleteRecord();
    });
    // The form must be the active window before its editor and the message window take keyboard
    // events.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const QModelIndex aoife = model->index(0, 5);
    form.grdEmployees->setCurrentIndex(aoife);
    form.grdEmployees->edit(aoife);
    box = form.grdEmployees->findChild<QComboBox*>("cboPayInterval");
    ASSERT_NE(box, nullptr);
    // Tracking starts only now, so the successful edit above is not checked.
    list = box;
    box->setCurrentIndex(box->findText("Fortnightly"));
    // saidBy collects exactly the messages shown while its lambda runs. One message here means the
    // refusal was not repeated by a second commit.
    EXPECT_EQ(prompter.saidBy([&] { QTest::keyClick(box, Qt::Key_Return); }),
              std::vector<std::string>{"Employee " + std::to_string(aoifeNo) + " was not found."});
    EXPECT_FALSE(saidWithTheListOpen);
    EXPECT_EQ(prompter.mostAtOnce(), 1);
    // The cell shows the interval still stored, not the one refused.
    EXPECT_EQ(aoife.data().toString(), "Weekly");

    QApplication::processEvents();
    EXPECT_THAT(tvtest::LayoutFaults(form), ::testing::IsEmpty());
    const fs::path png = TV_REVENUE_PNG_DIR;
    fs::create_directories(png);
    ASSERT_TRUE(form.grab().save(
        QString::fromStdString((png / "create_employees_rpn_interval.png").string())));
}

// "Save json files" starts from the exchange and is the company's option.
TEST(CreateEmployeesFromRpnForm, SaveJsonBoxFollowsTheExchangeAndWritesTheOption) {
    tvtest::CompanyFixture company;
    RpnExchange exchange;
    exchange.saveJson = true;
    // The chooser returns nothing, because no file is opened in this test.
    TCreateEmpRPNForm form(company.session(), exchange, true, [] { return std::nullopt; });
    EXPECT_TRUE(form.cbSave_json->isChecked());
    // Each click flips both the controller's flag and the company's stored SaveJson option,
    // written as 0 or 1.
    form.cbSave_json->click();
    EXPECT_FALSE(form.controller().saveJson());
    EXPECT_EQ(ReadRosOption(company.path(), "SaveJson"), 0);
    form.cbSave_json->click();
    EXPECT_TRUE(form.controller().saveJson());
    EXPECT_EQ(ReadRosOption(company.path(), "SaveJson"), 1);
}

}  // namespace

namespace {

TEST(RequestRpnsForm, RendersTheEmployeesToAskFor) {
    tvtest::CompanyFixture company;
    tvtest::AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}});
    tvtest::AddRow("EMPLOYEE", {{"EMPNO", 1},
                                {"FNAME", "Aoife"},
                                {"LNAME", "Byrne"},
                                {"RSINO", "1234567T"},
                                {"EMPL_ID", "1"}});
    // This employee has no EMPL_ID, which is the case the tick refusal below depends on.
    tvtest::AddRow("EMPLOYEE",
                   {{"EMPNO", 2}, {"FNAME", "Liam"}, {"LNAME", "Walsh"}, {"RSINO", "7654321G"}});
    // Whether the refused tick was still shown when it was said.
    QAbstractItemModel* model = nullptr;
    bool tickShownWhenSaid = false;
    // Records whether row 1's tick still read Checked at the moment a message came up.
    ScriptedPrompter prompter([&](const std::string&) {
        tickShownWhenSaid = tickShownWhenSaid ||
                            (model && model->index(1, 0).data(Qt::CheckStateRole) == Qt::Checked);
    });
    ScopedPrompter scope(prompter);
    TReqRPN form(company.session(), RpnExchange{});
    form.prepare();
    form.show();
    model = form.grdEmployees->model();
    ASSERT_EQ(model->rowCount(), 2);
    // Eight columns, with "RPN" last.
    ASSERT_EQ(model->columnCount(), 8);
    EXPECT_EQ(model->headerData(7, Qt::Horizontal).toString(), "RPN");
    // The employee without an employment ID cannot be ticked: Space on his
    // tick is refused once the list shows it gone.
    form.grdEmployees->setCurrentIndex(model->index(1, 0));
    form.grdEmployees->setFocus();
    // Space on the focused tick cell tries to tick the employee who has no employment ID.
    QTest::keyClick(form.grdEmployees, Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_EQ(prompter.shownTexts(),
              std::vector<std::string>{
                  "Essential Data missing - No Employment ID\r\nCannot request an RPN"});
    // The tick was already gone when the message was said, not rolled back after it.
    EXPECT_FALSE(tickShownWhenSaid);
    EXPECT_EQ(model->index(1, 0).data(Qt::CheckStateRole), Qt::Unchecked);
    const fs::path png = TV_REVENUE_PNG_DIR;
    fs::create_directories(png);
    QApplication::processEvents();
    EXPECT_THAT(tvtest::LayoutFaults(form), ::testing::IsEmpty()) << "request_rpns";
    ASSERT_TRUE(form.grab().save(QString::fromStdString((png / "request_rpns.png").string())));
}

}  // namespace

namespace {

// Each RPN row shows the header of the reply it came with.
TEST(RequestRpnsForm, HeaderBoxesFollowTheCurrentRpnRow) {
    tvtest::CompanyFixture company;
    tvtest::AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}});
    // Two reply headers. The RPN rows below point at them through RPN_Ref.
    tvtest::AddRow("RPNHeader", {{"RPN_Ref", 1},
                                 {"ER_Name", "First Reply Ltd"},
                                 {"EMPREGNO", "9001234H"},
                                 {"DateStamp", "2025-02-20T09:00:00"},
                                 {"TotRPNs", 1},
                                 {"TaxYear", "2025"}});
    tvtest::AddRow("RPNHeader", {{"RPN_Ref", 2},
                                 {"ER_Name", "Second Reply Ltd"},
                                 {"EMPREGNO", "9001234H"},
                                 {"AGTTAIN", "AB1234"},
                                 {"DateStamp", "2025-03-14T10:30:00"},
                                 {"TotRPNs", 7},
                                 {"TotNoRPN", 2},
                                 {"TotValErr", 1},
                                 {"TaxYear", "2025"}});
    tvtest::AddRow("RPN", {{"RPN_Ref", 1}, {"RPN_Num", "1"}, {"PPSNUM", "1234567T"}});
    tvtest::AddRow("RPN", {{"RPN_Ref", 2}, {"RPN_Num", "2"}, {"PPSNUM", "7654321G"}});
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    TReqRPN form(company.session(), RpnExchange{});
    form.prepare();
    form.show();
    ASSERT_EQ(form.grdRPNs->model()->rowCount(), 2);
    EXPECT_EQ(form.edtERName->text(), "First Reply Ltd");
    EXPECT_EQ(form.edtTotRPNs->text(), "1");
    EXPECT_EQ(form.edtDateStamp->text(), "2025-02-20T09:00:00");
    // Selecting the second RPN row must switch every header box to the header whose RPN_Ref
    // matches that row.
    form.grdRPNs->setCurrentIndex(form.grdRPNs->model()->index(1, 2));
    EXPECT_EQ(form.edtERName->text(), "Second Reply Ltd");
    EXPECT_EQ(form.edtEmpRegNo->text(), "9001234H");
    EXPECT_EQ(form.edtAgtTain->text(), "AB1234");
    EXPECT_EQ(form.edtTotRPNs->text(), "7");
    EXPECT_EQ(form.edtTotNoRPN->text(), "2");
    EXPECT_EQ(form.edtTotValErr->text(), "1");
    EXPECT_EQ(form.edtDateStamp->text(), "2025-03-14T10:30:00");
    EXPECT_TRUE(form.edtERName->isReadOnly());
    const fs::path png = TV_REVENUE_PNG_DIR;
    fs::create_directories(png);
    QApplication::processEvents();
    EXPECT_THAT(tvtest::LayoutFaults(form), ::testing::IsEmpty());
    ASSERT_TRUE(
        form.grab().save(QString::fromStdString((png / "request_rpns_header.png").string())));
}

// The debugging proxy carries a support form's requests while its box is
// ticked, and nothing of it is stored; in developer mode the box starts
// ticked.
TEST(RpnSupportForms, TheDebugProxyCarriesRequestsOnlyWhileTickedAndIsNeverStored) {
    tvtest::CompanyFixture company;
    tvtest::AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}, {"COMP_ID", "NC"}});
    std::vector<bool> proxied;
    RpnExchange ex;
    // A fixed signature, so no certificate or password is needed.
    ex.sign = [](const SigningInputs&) { return std::string("signed"); };
    // Records the debugProxy option each transport is asked for, then throws, so nothing goes over
    // the network. Each send still makes exactly one transport request.
    ex.service.makeTransport =
        [&proxied](const RosTransportOptions& o) -> std::unique_ptr<RosTransport> {
        proxied.push_back(o.debugProxy);
        throw std::runtime_error("no network in this test");
    };
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    // More than enough Oks for every failure message of both forms, in developer mode too.
    for (int i = 0; i < 40; ++i) prompter.answer(PromptButton::Ok);  // the failures told
    TReqRPN request(company.session(), ex);
    request.prepare();
    TCreateEmpRPNForm create(company.session(), ex, true, [] { return std::nullopt; });
    ASSERT_TRUE(create.prepare());
    // A listing of the company folder before any send. Comparing it afterwards shows that neither
    // the tick nor the sends stored a file.
    const auto before = tvtest::FilesBelow(company.path());
    const struct {
        const char* form;
        QCheckBox* box;
        QPushButton* send;
    } cases[] = {{"request", request.cbDebugProxy, request.btnSubmit},
                 {"create", create.cbDebugProxy, create.btnSubmit}};
    // For each form: send, tick, send, untick, send. The recorded options must be exactly false,
    // true, false.
    for (const auto& c : cases) {
        proxied.clear();
        EXPECT_FALSE(c.box->isChecked()) << c.form;
        c.send->click();
        c.box->click();
        c.send->click();
        c.box->click();
        c.send->click();
        EXPECT_EQ(proxied, (std::vector<bool>{false, true, false})) << c.form;
    }
    EXPECT_EQ(tvtest::FilesBelow(company.path()), before);

    // The switches are saved here and restored before the expectations, so developer mode is never
    // left on past this test.
    const ProgramSwitches saved = company.session().Switches();
    company.session().Switches().SwitchOnDeveloperMode();
    TReqRPN devRequest(company.session(), ex);
    devRequest.prepare();
    TCreateEmpRPNForm devCreate(company.session(), ex, true, [] { return std::nullopt; });
    const bool requestTicked = devRequest.cbDebugProxy->isChecked();
    const bool createTicked = devCreate.cbDebugProxy->isChecked();
    company.session().Switches() = saved;
    EXPECT_TRUE(requestTicked);
    EXPECT_TRUE(createTicked);
}

// The request form keeps the company's last request date (a year back
// when there was none) and offers the kinds of request.
TEST(RequestRpnsForm, LastRequestDateAndRequestTypes) {
    tvtest::CompanyFixture company;
    tvtest::AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}});
    RpnExchange ex;
    // The clock's day is used only to derive the default "since" date below.
    ex.now = [] { return DateTime{Date::fromYmd(2026, 2, 3), 9 * 3600}; };
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    {
        TReqRPN form(company.session(), ex);
        form.prepare();
        // With no RPN_LDate in ACCOUNT, the box shows one year before ex.now's date.
        EXPECT_EQ(form.edtLastRPNUpdate->text(), "03/02/2025");
        EXPECT_TRUE(form.edtLastRPNUpdate->isHidden());
        QStringList kinds;
        for (int i = 0; i < form.cboRequestType->count(); ++i)
            kinds << form.cboRequestType->itemText(i);
        EXPECT_EQ(kinds, (QStringList{"Changed since last request", "Selected Employees",
                                      "New Employees", "All Employees"}));
    }
    // After a date is stored in ACCOUNT, a new form shows that date instead of the one-year
    // default.
    tvtest::InAction([&] {
        auto account = company.db().cursor("ACCOUNT");
        ASSERT_TRUE(account.first());
        account.edit();
        account.setDate("RPN_LDate", Date::fromYmd(2025, 6, 30));
        account.post();
    });
    TReqRPN form(company.session(), ex);
    form.prepare();
    EXPECT_EQ(form.edtLastRPNUpdate->text(), "30/06/2025");
}

// "ROS Status" opens the status page through the window's opener, and is
// not offered when there is none.
TEST(RpnLookupForm, RosStatusLinkOpensTheStatusPage) {
    tvtest::CompanyFixture company;
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    int opened = 0;
    RpnLookupFormOptions options;
    options.openStatusPage = [&opened] { ++opened; };
    TfrmLookupRPNs form(company.session(), RpnExchange{}, options);
    ASSERT_NE(form.lblROSStatus, nullptr);
    EXPECT_EQ(form.lblROSStatus->text().contains("ROS Status"), true);
    EXPECT_FALSE(form.lblROSStatus->isHidden());
    // Emitting linkActivated acts as a click on the link. The form must call openStatusPage,
    // whatever the link's target text.
    emit form.lblROSStatus->linkActivated("status");
    EXPECT_EQ(opened, 1);
    // Without openStatusPage the label is hidden, so it offers nothing that cannot open.
    TfrmLookupRPNs without(company.session(), RpnExchange{}, RpnLookupFormOptions{});
    EXPECT_TRUE(without.lblROSStatus->isHidden());
}

// Tab stopped twice on "ROS Status" and Shift+Tab never left it: every
// control is one stop each way, in the order the eye reads the form, and
// Enter on the link opens the page.
TEST(RpnLookupForm, TabAndShiftTabGoRoundEveryControlOnceEachWay) {
    GridKeys keys;  // as the program has for its lifetime
    tvtest::CompanyFixture company;
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    int opened = 0;
    RpnLookupFormOptions options;
    options.openStatusPage = [&opened] { ++opened; };
    TfrmLookupRPNs form(company.session(), RpnExchange{}, options);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_THAT(tvtest::TabRoundFaults(form.btnSubmit), ::testing::IsEmpty());
    EXPECT_THAT(tvtest::VisualOrderFaults(&form, form.btnSubmit), ::testing::IsEmpty());
    const std::vector<QWidget*> round = tvtest::TabRound(form.btnSubmit, true);
    // The link must appear exactly once in the Tab round, neither skipped nor visited twice.
    EXPECT_EQ(std::count(round.begin(), round.end(), form.lblROSStatus), 1)
        << ::testing::PrintToString(tvtest::FocusNames(round));
    // Return and Space each open the page once, so after two presses the count is 2.
    QTest::keyClick(form.lblROSStatus, Qt::Key_Return);
    EXPECT_EQ(opened, 1);
    QTest::keyClick(form.lblROSStatus, Qt::Key_Space);
    EXPECT_EQ(opened, 2);
    form.btnSubmit->setFocus();
    // Tabs at most 40 times, so a round that never reaches the link ends, and the ASSERT below
    // reports it.
    for (int i = 0; i < 40 && QApplication::focusWidget() != form.lblROSStatus; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form.lblROSStatus);
    QApplication::processEvents();
    const fs::path png = TV_REVENUE_PNG_DIR;
    fs::create_directories(png);
    EXPECT_TRUE(
        form.grab().save(QString::fromStdString((png / "rpn_lookup_link_focused.png").string())));
}

// A title click orders the look-up's lists as every list of the program is
// ordered: a name with an accented or small first letter among its base
// letter's names ("Ó Briain" among the O's, "de Búrca" among the D's),
// numbers and dates by value, each further click the other way, the title
// of the ordering column bold.  A tick set once the order has changed
// belongs to the employee on that row.
TEST(RpnLookupForm, TitleClickOrdersTheListsAsTheProgramsListsAreOrdered) {
    tvtest::CompanyFixture company;
    // An empty callback: every message is counted and nothing is checked as it comes up.
    ScriptedPrompter prompter{[](const std::string&) {}};
    ScopedPrompter scope(prompter);
    const struct {
        int empNo;
        const char* last;
        const char* rpn;
        Date issued;
    } withRpn[] = {{10, "Ó Briain", "2", Date::fromYmd(2025, 3, 1)},
                   {9, "de Búrca", "10", Date::fromYmd(2025, 1, 15)},
                   {2, "Power", "1", Date::fromYmd(2025, 2, 20)},
                   {100, "Nolan", "3", Date::fromYmd(2024, 12, 20)},
                   {30, "Byrne", "9", Date::fromYmd(2025, 1, 2)},
                   {40, "Fitzgerald", "4", Date::fromYmd(2025, 2, 3)}};
    // Six employees with RPNs whose numbers, RPN numbers and issue dates are out of order. Text
    // order would put RPN "10" before "2".
    for (const auto& e : withRpn)
        tvtest::AddRow("EMPLOYEE", {{"EMPNO", e.empNo},
                                    {"FNAME", "Anne"},
                                    {"LNAME", e.last},
                                    {"RSINO", "1175228T"},
                                    {"EMPL_ID", "1"},
                                    {"RPNNum", e.rpn},
                                    {"RPN_ISSUE", e.issued}});
    // Without an RPN: Ó Ceallaigh has no employment ID and cannot be ticked.
    const struct {
        int empNo;
        const char* last;
        const char* id;
    } withoutRpn[] = {{7, "Ó Ceallaigh", ""}, {60, "Ahern", "1"}, {5, "Walsh", "1"}};
    // Three employees without an RPN. The one with an empty EMPL_ID cannot be ticked.
    for (const auto& e : withoutRpn)
        tvtest::AddRow("EMPLOYEE", {{"EMPNO", e.empNo},
                                    {"FNAME", "Liam"},
                                    {"LNAME", e.last},
                                    {"RSINO", "2548936K"},
                                    {"EMPL_ID", e.id},
                                    {"STARTDATE", Date::fromYmd(2025, 3, 3)}});
    RpnExchange ex;
    ex.now = [] { return DateTime{Date::fromYmd(2025, 3, 17), 10 * 3600}; };
    TfrmLookupRPNs form(company.session(), ex, RpnLookupFormOptions{});
    form.prepare();
    form.pageControl->setCurrentWidget(form.TabEmployees);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    QTableView* grid = form.dgRPNs;
    // ColumnTitled matches the title text exactly, with "\n" where the title breaks. Any title
    // missing gives -1, which the ASSERT below catches.
    const int lastName = tvtest::ColumnTitled(grid, "Last Name");
    const int number = tvtest::ColumnTitled(grid, "Emp\nNo");
    const int rpn = tvtest::ColumnTitled(grid, "RPN\nNum");
    const int issued = tvtest::ColumnTitled(grid, "Issued");
    ASSERT_TRUE(lastName >= 0 && number >= 0 && rpn >= 0 && issued >= 0);
    // The lower-case and accented first letters sort among their base letters: "de Búrca" among
    // the B's and D's by its D, and "Ó Briain" among the O's.
    const std::vector<std::string> byName{"Byrne", "de Búrca", "Fitzgerald",
                                          "Nolan", "Ó Briain", "Power"};
    // Opening order is by last name, with that title bold.
    EXPECT_EQ(tvtest::ColumnTexts(grid, lastName), byName);
    EXPECT_TRUE(tvtest::TitleIsBold(grid, lastName));

    // Numeric order: "10" follows "9" instead of "1", and "100" comes last.
    tvtest::ClickTitle(grid, number);
    EXPECT_EQ(tvtest::ColumnTexts(grid, number),
              (std::vector<std::string>{"2", "9", "10", "30", "40", "100"}));
    EXPECT_TRUE(tvtest::TitleIsBold(grid, number));
    EXPECT_FALSE(tvtest::TitleIsBold(grid, lastName));
    // A second click on the same title reverses the order.
    tvtest::ClickTitle(grid, number);
    EXPECT_EQ(tvtest::ColumnTexts(grid, number),
              (std::vector<std::string>{"100", "40", "30", "10", "9", "2"}));
    tvtest::ClickTitle(grid, rpn);
    EXPECT_EQ(tvtest::ColumnTexts(grid, rpn),
              (std::vector<std::string>{"1", "2", "3", "4", "9", "10"}));
    tvtest::ClickTitle(grid, issued);
    // Dates are ordered by value, not by their day-first text, so a December date of the earlier
    // year comes first.
    EXPECT_EQ(tvtest::ColumnTexts(grid, issued),
              (std::vector<std::string>{"20/12/2024", "02/01/2025", "15/01/2025", "03/02/2025",
                                        "20/02/2025", "01/03/2025"}));
    // Back to last names, which restores the first order and moves the bold to that title.
    tvtest::ClickTitle(grid, lastName);
    EXPECT_EQ(tvtest::ColumnTexts(grid, lastName), byName);
    EXPECT_TRUE(tvtest::TitleIsBold(grid, lastName));
    EXPECT_FALSE(tvtest::TitleIsBold(grid, issued));
    const fs::path png = TV_REVENUE_PNG_DIR;
    fs::create_directories(png);
    QApplication::processEvents();
    EXPECT_THAT(tvtest::LayoutFaults(form), ::testing::IsEmpty());
    ASSERT_TRUE(
        form.grab().save(QString::fromStdString((png / "rpn_lookup_with_rpn.png").string())));

    // The employees without an RPN, by number: Walsh, Ó Ceallaigh, Ahern.
    form.pageControl->setCurrentWidget(form.TabNoRPNs);
    QTableView* fresh = form.dgNewEmployees;
    QAbstractItemModel* model = fresh->model();
    // Ordered by number, the rows become 5, 7 and 60.
    tvtest::ClickTitle(fresh, tvtest::ColumnTitled(fresh, "Emp\nNo."));
    ASSERT_EQ(tvtest::ColumnTexts(fresh, tvtest::ColumnTitled(fresh, "Last Name")),
              (std::vector<std::string>{"Walsh", "Ó Ceallaigh", "Ahern"}));
    const int select = tvtest::ColumnTitled(fresh, "Select");
    EXPECT_TRUE(model->flags(model->index(2, select)) & Qt::ItemIsUserCheckable);
    // Two of the three rows start ticked. Employee 7 has no employment ID and cannot be ticked.
    EXPECT_EQ(form.edtNewEmployees->text(), "2");
    // Row 2 is employee 60 after the reordering. Unticking it must change that employee, not
    // whoever was on row 2 before.
    ASSERT_TRUE(model->setData(model->index(2, select), Qt::Unchecked, Qt::CheckStateRole));
    // Reads the tick from the look-up's list by employee number, so the check does not depend on
    // row order. An unknown number gives false.
    const auto selected = [&form](int empNo) {
        for (const RpnEmployeeRow& r : form.lookup().newEmployees())
            if (r.empNo == empNo) return r.selected;
        return false;
    };
    EXPECT_FALSE(selected(60));
    EXPECT_TRUE(selected(5));
    EXPECT_EQ(model->index(2, select).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model->index(0, select).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // The count box follows the ticks: two ticked, one unticked, so one remains.
    EXPECT_EQ(form.edtNewEmployees->text(), "1");
    // A row that fails its check is refused by Space, once, and stays
    // unticked.
    const std::size_t said = prompter.shown().size();
    // Row 1 is employee 7, who has no employment ID.
    fresh->setCurrentIndex(model->index(1, select));
    fresh->setFocus();
    QTest::keyClick(fresh, Qt::Key_Space);
    QApplication::processEvents();
    ASSERT_EQ(prompter.shown().size(), said + 1);
    EXPECT_EQ(prompter.shown().back().text,
              "Essential Data missing - No Employment ID\r\nCannot notify new employee.");
    EXPECT_FALSE(selected(7));
    EXPECT_EQ(model->index(1, select).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // The refused tick changes neither the row, the employee's selection nor the count.
    EXPECT_EQ(form.edtNewEmployees->text(), "1");
}

}  // namespace
