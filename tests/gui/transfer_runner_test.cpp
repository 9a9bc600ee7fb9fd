// The worker-thread runner the windows' jobs go through: what a job reports reaches the GUI
// thread in the order it was reported, nothing of a job arrives after its end, and the end
// carries the job's own result.
#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <optional>
#include <thread>

#include "settings/ui/frame/transfer_runner.hpp"
#include "shell/ui/qt_text.hpp"

using namespace vq;
using namespace vq::gui;

namespace {

// Everything the runner delivered, one entry a signal or call, in arrival order.
struct Arrivals {
  QStringList events;
  QStringList trace;  // the trace lines, unbatched

  void attach(TransferRunner& runner, QObject* context) {
    QObject::connect(&runner, &TransferRunner::percent, context, [this](int v) { events << QStringLiteral("p%1").arg(v); });
    QObject::connect(&runner, &TransferRunner::status, context, [this](const QString& s) { events << "s:" + s; });
    QObject::connect(&runner, &TransferRunner::trace_lines, context, [this](const QString& text) {
      for (const auto& line : text.split(QLatin1Char('\n'))) {
        events << "t:" + line;
        trace << line;
      }
    });
    QObject::connect(&runner, &TransferRunner::finished, context, [this] { events << QStringLiteral("finished"); });
  }
  int index(const QString& event) const { return static_cast<int>(events.indexOf(event)); }
};

// A job that reports a hundred steps, interleaving trace lines, percents and statuses as a
// read does, then ends with `result`.
TransferRunner::Job steps_job(const QString& tag, Result<> result) {
  return [tag, result](link::Progress& progress, link::Trace& trace) -> Result<> {
    for (int i = 0; i < 100; ++i) {
      trace.line(to_std(tag + QStringLiteral(" line %1").arg(i)));
      if (i % 10 == 0) progress.percent(i);
      if (i % 25 == 0) progress.status(to_std(tag + QStringLiteral(" step %1").arg(i)));
    }
    return result;
  };
}

}  // namespace

class TransferRunnerTest : public QObject {
  Q_OBJECT

 private slots:
  void a_jobs_reports_arrive_in_order_and_its_end_last() {
    struct Case {
      const char* name;
      Result<> result;
    };
    for (const Case& c : {Case{"success", Result<>{}}, Case{"failure", Result<>{fail("Прибор отключён от USB")}}}) {
      TransferRunner runner;
      Arrivals got;
      got.attach(runner, this);
      std::optional<Result<>> outcome;
      QVERIFY(runner.start(steps_job(QStringLiteral("A"), c.result), [&](const Result<>& r) {
        got.events << QStringLiteral("done");
        outcome = r;
      }));
      QVERIFY(runner.running());
      // One job at a time: a second start while the first runs is refused.
      QVERIFY(!runner.start(steps_job(QStringLiteral("B"), {}), [](const Result<>&) { QFAIL("never started"); }));
      QSignalSpy finished(&runner, &TransferRunner::finished);
      QVERIFY(finished.wait(10000));
      QVERIFY(!runner.running());

      // Progress in the order reported, every trace line once and in order.
      QStringList progress;
      for (const auto& e : got.events)
        if (e.startsWith('p') || e.startsWith("s:")) progress << e;
      QStringList expected_progress, expected_trace;
      for (int i = 0; i < 100; ++i) {
        expected_trace << QStringLiteral("A line %1").arg(i);
        if (i % 10 == 0) expected_progress << QStringLiteral("p%1").arg(i);
        if (i % 25 == 0) expected_progress << QStringLiteral("s:A step %1").arg(i);
      }
      QCOMPARE(progress, expected_progress);
      QCOMPARE(got.trace, expected_trace);
      // A trace line is never overtaken by a percent reported after it.
      for (int i = 0; i < 100; i += 10)
        QVERIFY2(got.index(QStringLiteral("t:A line %1").arg(i)) < got.index(QStringLiteral("p%1").arg(i)), c.name);
      // The end comes after everything, with the job's own result.
      QCOMPARE(got.events.mid(got.events.size() - 2), (QStringList{"done", "finished"}));
      QVERIFY(outcome.has_value());
      QCOMPARE(outcome->has_value(), c.result.has_value());
      if (!c.result) QCOMPARE(qs(outcome->error().text), qs(c.result.error().text));
    }
  }

  void the_next_job_starts_clean_after_the_last_ended() {
    TransferRunner runner;
    Arrivals got;
    got.attach(runner, this);
    int done = 0;
    // The second job starts from the first one's end, as connect goes on into a read.
    QVERIFY(runner.start(steps_job(QStringLiteral("A"), {}), [&](const Result<>&) {
      ++done;
      QVERIFY(runner.start(steps_job(QStringLiteral("B"), {}), [&](const Result<>&) { ++done; }));
    }));
    QTRY_COMPARE_WITH_TIMEOUT(done, 2, 10000);
    QTRY_COMPARE(got.events.count(QStringLiteral("finished")), 2);
    const int first_end = got.index(QStringLiteral("finished"));
    for (int i = 0; i < got.events.size(); ++i) {
      const QString& e = got.events[i];
      if (e.contains(QLatin1String("A "))) QVERIFY2(i < first_end, qPrintable(e));
      if (e.contains(QLatin1String("B "))) QVERIFY2(i > first_end, qPrintable(e));
    }
    QCOMPARE(got.trace.size(), 200);
  }

  void a_cancel_request_reaches_the_job_and_is_cleared_for_the_next() {
    TransferRunner runner;
    std::atomic<bool> may_end{false};
    bool saw_cancel = false;
    QVERIFY(runner.start(
        [&](link::Progress& progress, link::Trace&) -> Result<> {
          while (!progress.cancelled()) std::this_thread::yield();
          saw_cancel = true;
          while (!may_end) std::this_thread::yield();
          return {};
        },
        [](const Result<>&) {}));
    runner.request_cancel();
    QVERIFY(runner.cancel_requested());
    may_end = true;
    runner.wait();
    QVERIFY(saw_cancel);
    bool cancelled_at_start = true;
    QVERIFY(runner.start(
        [&](link::Progress& progress, link::Trace&) -> Result<> {
          cancelled_at_start = progress.cancelled();
          return {};
        },
        [](const Result<>&) {}));
    runner.wait();
    QVERIFY(!cancelled_at_start);
  }
};

QTEST_MAIN(TransferRunnerTest)
#include "transfer_runner_test.moc"
