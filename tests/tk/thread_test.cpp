// The worker thread, its work object's run loop, stop requests, and what becomes of
// exceptions that escape a work object.
#include "internal_error_cases.h"
#include "test_support.h"
#include "tk_converter.h"
#include "tk_log.h"
#include "tk_thread.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A work object that records its steps and its destruction.
struct recording_work : tk_thread_functor {
    // done_at_test is the count of is_done calls after which it answers true; destroyed, when
    // non-null, is a counter the test shares so it can see when the thread deletes the object.
    explicit recording_work(int done_at_test_ = 1, std::atomic<int>* destroyed_ = nullptr)
        : done_at_test(done_at_test_), destroyed(destroyed_)
    {
    }
    ~recording_work() override
    {
        // A null counter, the default, leaves destruction uncounted, as for the stack objects in
        // the first test.
        if (destroyed != nullptr)
            ++*destroyed;
    }
    bool is_done() override
    {
        steps += "t";
        // Pre-increment, then compare: with done_at_test 3 the calls see 1, 2, 3 and answer false,
        // false, true, which gives the "tititd" the worker test expects.
        return ++tests >= done_at_test;
    }
    // Each hook appends one letter, so steps spells the order of calls: t for each is_done, i for
    // each idle, d for on_done.
    void idle() override { steps += "i"; }
    void on_done() override { steps += "d"; }

    int done_at_test;
    std::atomic<int>* destroyed;
    int tests = 0;
    std::string steps;
};

// Runs until it is asked to stop, through the question any wait on a worker asks; counts
// its destruction when given a counter.
struct waiting_work : tk_thread_functor {
    explicit waiting_work(std::atomic<int>* destroyed_ = nullptr) : destroyed(destroyed_) {}
    ~waiting_work() override
    {
        if (destroyed != nullptr)
            ++*destroyed;
    }
    void operator()() override
    {
        started = true;
        // The request is read through the thread-wide query rather than stop_requested(), so this
        // loop only ends if a stop request reaches the worker thread.
        while (!tk_stop_requested_on_this_thread())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        saw_stop = true;
    }
    std::atomic<int>* destroyed;
    // Atomics, because the worker writes these while the test thread polls them.
    std::atomic<bool> started {false};
    std::atomic<bool> saw_stop {false};
};

// A thread whose work objects come from a function, as a derived owner supplies them.
struct test_thread : tk_thread {
    test_thread(bool owns, std::function<tk_thread_functor*()> make_) : tk_thread(owns), make(std::move(make_)) {}
    // Counted so tests can check that each start asks for a fresh work object; for example,
    // created is 2 after two starts.
    tk_thread_functor* create_functor() override
    {
        ++created;
        return make();
    }
    // The base's current work object; tests expect it to be null after cleanup or after a
    // stop_within that succeeds.
    tk_thread_functor* work() const { return functor; }
    std::function<tk_thread_functor*()> make;
    int created = 0;
};

// Gives false if the run is still going when wait_until gives up, so callers wrap it in
// ASSERT_TRUE before they touch a work object that may still be in use.
bool ended(const tk_thread& thread)
{
    return test_support::wait_until([&] { return !thread.is_running(); });
}

TEST(tk_thread_functor, runs_idle_steps_until_done_then_on_done)
{
    struct case_ {
        int done_at_test;
        const char* steps;
    };
    // The loop idles between failing tests but not after the last one: done at the 2nd test gives
    // t, i, t, d.
    const case_ cases[] = {{1, "td"}, {2, "titd"}, {4, "titititd"}};
    for (const case_& c : cases) {
        recording_work work(c.done_at_test);
        // Called directly on this thread, with no tk_thread, so only the base run loop is tested.
        work();
        EXPECT_EQ(work.steps, c.steps);
    }
}

TEST(tk_thread_functor, the_default_loop_idles_in_100_ms_steps_until_asked_to_stop)
{
    tk_thread_functor work;
    EXPECT_FALSE(work.is_done());
    const auto start = std::chrono::steady_clock::now();
    work.idle();
    // Only a lower bound is checked, so a slow machine cannot fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));

    work.request_stop();
    EXPECT_TRUE(work.stop_requested());
    work(); // returns at once, since it has been asked to stop
    // A request made on a work object that runs on this thread does not show through the
    // thread-wide query here.
    EXPECT_FALSE(tk_stop_requested_on_this_thread());
}

TEST(tk_thread, a_thread_never_started_closes_and_deletes_nothing)
{
    std::atomic<int> destroyed {0};
    {
        // destroyed stays 0 although the thread owns its work: no start means the factory is never
        // called.
        test_thread thread(true, [&] { return new recording_work(1, &destroyed); });
        EXPECT_FALSE(thread.is_running());
    }
    EXPECT_EQ(destroyed, 0);
}

TEST(tk_thread, runs_the_work_object_on_a_worker_and_ends_with_it)
{
    std::atomic<int> destroyed {0};
    test_thread thread(true, [&] { return new recording_work(3, &destroyed); });
    thread.start();
    // Taken before the run ends; the owned object is deleted only by the next start or by cleanup,
    // so the pointer stays valid for the check below.
    auto* work = static_cast<recording_work*>(thread.work());
    ASSERT_TRUE(ended(thread));
    EXPECT_EQ(work->steps, "tititd");
    // A new start releases the ended run's owned work object and runs a fresh one.
    thread.start();
    // destroyed is already 1 once start returns, so start deletes the ended run's object.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(thread.created, 2);
    ASSERT_TRUE(ended(thread));
    thread.cleanup();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(thread.work(), nullptr);
}

TEST(tk_thread, the_default_work_object_runs_until_terminated)
{
    // With no factory override, the base's default work object only idles, so the run outlasts the
    // 150 ms sleep.
    tk_thread thread(false);
    thread.start();
    EXPECT_TRUE(thread.is_running());
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_TRUE(thread.is_running());
    thread.terminate();
    // terminate waits for the worker, so is_running is false as soon as it returns, with no
    // polling.
    EXPECT_FALSE(thread.is_running());
    // The destructor ends a run that is still under way.
    tk_thread other(true);
    // Left running so that the destructor has to end it.
    other.start();
}

TEST(tk_thread, terminate_asks_the_work_to_stop_and_waits_for_its_end)
{
    waiting_work work;
    // owns is false: the stack object outlives the thread and is reused by both starts.
    test_thread thread(false, [&] { return &work; });
    thread.start();
    ASSERT_TRUE(test_support::wait_until([&] { return work.started.load(); }));
    // Checked before terminate, to show that start itself sets no request.
    EXPECT_FALSE(work.stop_requested());
    thread.terminate();
    EXPECT_TRUE(work.saw_stop);
    EXPECT_FALSE(thread.is_running());

    // A new start clears the earlier request.
    work.started = false;
    work.saw_stop = false;
    thread.start();
    ASSERT_TRUE(test_support::wait_until([&] { return work.started.load(); }));
    EXPECT_FALSE(work.stop_requested());
    // The thread is declared after work, so its destructor ends this run before work is destroyed.
    EXPECT_TRUE(thread.is_running());
}

// Blocked in a read of a pipe until the test writes it: a worker in a system call, which looks
// at no stop request.
struct blocked_work : tk_thread_functor {
    blocked_work(int read_end_, std::atomic<int>* destroyed_) : read_end(read_end_), destroyed(destroyed_) {}
    ~blocked_work() override { ++*destroyed; }
    void operator()() override
    {
        char byte = 0;
        // The read is retried only on EINTR; a byte, end of file or any other error ends the run.
        while (::read(read_end, &byte, 1) < 0 && errno == EINTR) {
        }
    }
    int read_end;
    std::atomic<int>* destroyed;
};

TEST(tk_thread, stop_within_cleans_up_a_run_that_ends_in_time_and_keeps_one_that_does_not)
{
    test_thread never_started(true, [] { return new tk_thread_functor; });
    // A thread that never started has nothing to stop, so even a zero-millisecond limit succeeds.
    EXPECT_TRUE(never_started.stop_within(0));

    waiting_work waiting;
    test_thread responsive(false, [&] { return &waiting; });
    responsive.start();
    ASSERT_TRUE(test_support::wait_until([&] { return waiting.started.load(); }));
    // The limit of 10000 ms is generous; the waiting work ends as soon as the request arrives.
    EXPECT_TRUE(responsive.stop_within(10000));
    EXPECT_TRUE(waiting.saw_stop);
    EXPECT_EQ(responsive.work(), nullptr);

    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    std::atomic<int> destroyed {0};
    test_thread blocked(true, [&] { return new blocked_work(pipe_ends[0], &destroyed); });
    blocked.start();
    // The worker stays blocked in read for all 20 ms, so stop_within gives up and returns false.
    EXPECT_FALSE(blocked.stop_within(20));
    // Its run still uses the work object, which the thread owns: it is kept.
    EXPECT_TRUE(blocked.is_running());
    EXPECT_NE(blocked.work(), nullptr);
    EXPECT_EQ(destroyed, 0);
    // One byte wakes the read, so the run ends and the next stop_within can clean up.
    ASSERT_EQ(::write(pipe_ends[1], "x", 1), 1);
    // wait_limit is converted to milliseconds and cast to the unsigned type that stop_within
    // takes.
    ASSERT_TRUE(blocked.stop_within(static_cast<unsigned>(
        std::chrono::duration_cast<std::chrono::milliseconds>(test_support::wait_limit).count())));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(blocked.work(), nullptr);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
}

TEST(tk_thread, a_work_object_it_does_not_own_survives_every_end)
{
    std::atomic<int> destroyed {0};
    std::vector<std::unique_ptr<tk_thread_functor>> kept;
    {
        recording_work work(1, &destroyed);
        {
            // Each run lasts until its thread asks it to stop, so terminate and the
            // destructor always meet a running thread.
            test_thread thread(false, [&] {
                // Each object is parked in kept, so the test frees them itself and can see that
                // the thread deleted none.
                kept.push_back(std::make_unique<waiting_work>(&destroyed));
                return kept.back().get();
            });
            thread.start();
            thread.terminate();
            thread.start();
        }
        // Two starts made two objects; destroyed 0 shows that neither terminate nor the destructor
        // deleted an object the thread does not own.
        EXPECT_EQ(kept.size(), 2u);
        EXPECT_EQ(destroyed, 0);
        kept.clear();
        EXPECT_EQ(destroyed, 2);
        destroyed = 0;
        test_thread thread(false, [&] { return &work; });
        thread.start();
        ASSERT_TRUE(ended(thread));
        // cleanup after a finished run must not delete the local either.
        thread.cleanup();
        thread.start();
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1); // only the local's own end
}

TEST(tk_thread, misuse_is_an_internal_error)
{
    waiting_work work;
    test_thread running(false, [&] { return &work; });
    running.start();
    ASSERT_TRUE(test_support::wait_until([&] { return work.started.load(); }));
    test_thread idle(false, [&] { return &work; });
    // A factory that returns null.
    test_thread no_work(true, [] { return nullptr; });
    // Each call must report the internal error paired with it and leave the thread as it was.
    expect_internal_errors("tk_threa", {
        {92, [&] { running.start(); }},
        {71, [&] { running.cleanup(); }},
        {55, [&] { idle.terminate(); }},
        {105, [&] { no_work.start(); }},
    });
    // The running thread was not disturbed.
    EXPECT_TRUE(running.is_running());
    EXPECT_FALSE(work.stop_requested());
    // created stays 1, so the refused second start asked for no new work object.
    EXPECT_EQ(running.created, 1);
}

// Throws what it is given from the worker.
struct throwing_work : tk_thread_functor {
    explicit throwing_work(std::function<void()> thrower_) : thrower(std::move(thrower_)) {}
    // Runs on the worker, so whatever the thrower throws escapes the work object's run.
    void operator()() override { thrower(); }
    std::function<void()> thrower;
};

void run_to_end(std::function<void()> thrower)
{
    throwing_work work(std::move(thrower));
    test_thread thread(false, [&] { return &work; });
    thread.start();
    // If the worker is stuck, the test reports it and goes on instead of hanging.
    EXPECT_TRUE(ended(thread)) << "the worker still ran";
}

void report_to_stderr(const tk_exception& error)
{
    // The level is printed too, so the death test's pattern can check the level the reporter
    // receives.
    std::fprintf(stderr, "reported level %d: %s\n", error.level, error.what());
}

TEST(tk_thread_death, an_escaping_exception_ends_the_process_as_an_internal_error)
{
    // Threadsafe style starts each death child by re-running the test binary, the gtest style for
    // children that start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct case_ {
        std::function<void()> thrower;
        const char* text;
    };
    const case_ cases[] = {
        {[] { throw tk_exception("boom", 1); }, "boom"},
        {[] { throw tk_mail_assertion("tk_test", 7); }, "Internal error: "},
        {[] { throw std::runtime_error("runtime failure"); }, "runtime failure"},
        {[] { throw 42; }, "Unknown exception"},
    };
    for (const case_& c : cases) {
        // With no reporter, the message itself must reach stderr; with report_to_stderr installed,
        // it must come through the reporter at level 2.
        tk_set_internal_error_reporter(nullptr);
        // Exit code 255 is expected whatever was thrown, even a plain int.
        EXPECT_EXIT(run_to_end(c.thrower), testing::ExitedWithCode(255), c.text);
        tk_set_internal_error_reporter(&report_to_stderr);
        EXPECT_EXIT(run_to_end(c.thrower), testing::ExitedWithCode(255),
                    std::string("reported level 2: ") + c.text);
    }
    tk_set_internal_error_reporter(nullptr);
    // thread_proc called directly with null must also end the process as an internal error.
    EXPECT_EXIT(tk_thread::thread_proc(nullptr), testing::ExitedWithCode(255), "Internal error: ");
}

TEST(tk_thread, an_error_already_reported_ends_only_the_run)
{
    // tk_final_exception stands for an error that was already reported, so unlike the death cases
    // the process goes on and only the run ends.
    run_to_end([] { throw tk_final_exception(); });
    SUCCEED();
}

// Only an unprivileged user is held to the process limit, so the refusal is made there.
TEST(tk_thread, a_refused_thread_is_logged_and_leaves_the_thread_not_running)
{
    // The limit is set inside run_unprivileged, so it binds there and not in the test process.
    test_support::unprivileged_area area;
    const std::string log_file = area.file("worker.log");
    const int result = test_support::run_unprivileged(area, [&] {
        tk_log_settings log(log_file, 0);
        const rlimit none {0, 0};
        // A failed setrlimit returns 10, apart from the 11 for a thread that started, so a nonzero
        // result tells which step went wrong.
        if (setrlimit(RLIMIT_NPROC, &none) != 0)
            return 10;
        tk_thread thread(true);
        thread.start();
        return thread.is_running() ? 11 : 0;
    });
    EXPECT_EQ(result, 0);
    // The refusal must show up as this text in the log file.
    EXPECT_NE(test_support::read_file(log_file).find("tk_thread::start: the system refused to create the thread"),
              std::string::npos);
}

TEST(tk_converter, starts_empty_and_exports_its_names_to_a_profile)
{
    test_support::temp_dir dir;
    const std::string log_file = dir.file("converter.log");
    std::string file;
    {
        tk_log_settings log(log_file, 0);
        tk_converter converter;
        EXPECT_FALSE(converter.finished);
        EXPECT_TRUE(converter.src.empty() && converter.dest.empty() && converter.logfile.empty());
        converter.src = "in.pdf";
        converter.dest = "out.txt";
        tk_profile profile;
        // The expected file keeps "set first" for dest, while src and logfile are written from the
        // converter.
        profile.set_value("Generic settings", "dest", "set first");
        EXPECT_TRUE(converter.store_profile(profile));
        file = dir.file("profile.ini");
        ASSERT_TRUE(profile.store(file));
    }
    // The keys come in the order dest, logfile, src; lines end in CRLF; the empty logfile is still
    // written, and the section ends with a blank line.
    EXPECT_EQ(test_support::read_file(file), "[Generic settings]\r\ndest=set first\r\nlogfile=\r\nsrc=in.pdf\r\n\r\n");
    const std::string log = test_support::read_file(log_file);
    // The log is read only after the block, once the converter and log settings have gone out of
    // scope.
    EXPECT_NE(log.find("tk_converter::ctor"), std::string::npos);
    EXPECT_NE(log.find("tk_converter::store_profile"), std::string::npos);
}

} // namespace
