// Measures a key feedback program from the outside, as a user would notice it.
//
//   probe colour  [options] -- PROGRAM ARGS...   key press/release to the window's colour change
//   probe startup [options] -- PROGRAM ARGS...   exec to the first pixel in the normal colour, peak memory
//   probe sound   [options] -- PROGRAM ARGS...   key press to the first sample of its sound on the server
//
// The probe starts PROGRAM itself, finds its window by _NET_WM_PID, gives it the
// focus and injects keys with XTest. Colours are read back one pixel at a time
// (XGetImage 1x1 in a tight loop). Sound is recorded from a PulseAudio source
// (the monitor of the sink the program plays to). Results go to stdout, one per
// line, in milliseconds: "press 1.234", "release 1.234", "startup 123.4",
// "hwm 45678" (kB), "idle 1.2" (% of a core), "sound first 12.3", "sound later 12.3", "miss WHAT".
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

constexpr unsigned long kRed = 0xff0000;   // the normal colour of both programs
constexpr unsigned long kGreen = 0x00ff00; // the highlight colour of both programs
constexpr auto kColourDeadline = std::chrono::seconds(5);
constexpr auto kWindowDeadline = std::chrono::seconds(20);
constexpr int kRate = 48000;
constexpr int kFragmentFrames = kRate / 500; // 2 ms recording fragments
constexpr int kLoud = 200;                   // a sample above this is sound, not silence

struct Options
{
    int presses = 50;
    int holdMin = 30, holdMax = 80; // ms a key stays down after its colour showed
    int gapMin = 50, gapMax = 150;  // ms between a release and the next press
    int firstWait = 500;            // ms between the window's first pixel and the first press
    int settle = 1000;              // ms after the first pixel before peak memory is read
    int idle = 0;                   // ms over which the CPU time of the idle program is measured
    std::string source;             // recording source for sound
    std::string title;              // the window to measure, where the program shows more than one
    std::vector<char*> command;
};

int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0; // the program may go away while it is polled
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class Target
{
public:
    explicit Target(const std::vector<char*>& command)
    {
        std::vector<char*> argv = command;
        argv.push_back(nullptr);
        started_ = Clock::now();
        if (posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            std::perror(argv[0]);
            std::exit(1);
        }
    }
    ~Target()
    {
        kill(pid_, SIGTERM);
        for (int i = 0; i < 100 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
            sleepMs(20);
        if (waitpid(pid_, nullptr, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    Clock::time_point started() const { return started_; }

    // Peak resident set size in kB.
    long peakResidentKb() const
    {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0)
                return std::atol(line.c_str() + 6);
        return -1;
    }

    // CPU time its threads have used so far, in ms (the scheduler's own count, in ns).
    double cpuMs() const
    {
        double ns = 0;
        const std::string tasks = "/proc/" + std::to_string(pid_) + "/task";
        for (const auto& task : std::filesystem::directory_iterator(tasks)) {
            std::ifstream schedstat(task.path() / "schedstat");
            double runtime = 0;
            if (schedstat >> runtime)
                ns += runtime;
        }
        return ns / 1e6;
    }

private:
    pid_t pid_ = 0;
    Clock::time_point started_;
};

class Screen
{
public:
    Screen()
    {
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_) {
            std::fprintf(stderr, "probe: no display\n");
            std::exit(1);
        }
        XSetErrorHandler(ignoreXErrors);
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(dpy_, &event, &error, &major, &minor)) {
            std::fprintf(stderr, "probe: no XTest\n");
            std::exit(1);
        }
        root_ = DefaultRootWindow(dpy_);
        XSelectInput(dpy_, root_, SubstructureNotifyMask);
        pidAtom_ = XInternAtom(dpy_, "_NET_WM_PID", False);
        keycode_ = XKeysymToKeycode(dpy_, XK_a);
        XSync(dpy_, False);
    }
    ~Screen() { XCloseDisplay(dpy_); }

    // The first window of that process to be mapped at the top level (with that title, if one is given).
    std::optional<Window> waitForWindow(pid_t pid, const std::string& title)
    {
        const auto deadline = Clock::now() + kWindowDeadline;
        while (Clock::now() < deadline) {
            while (XPending(dpy_)) {
                XEvent e;
                XNextEvent(dpy_, &e);
                if (e.type == MapNotify && windowPid(e.xmap.window) == pid && hasTitle(e.xmap.window, title)) {
                    window_ = e.xmap.window;
                    XWindowAttributes a;
                    XGetWindowAttributes(dpy_, window_, &a);
                    x_ = a.width / 2;
                    y_ = a.height / 2;
                    width_ = a.width;
                    height_ = a.height;
                    return window_;
                }
            }
            pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
            poll(&fd, 1, 50);
        }
        return std::nullopt;
    }

    // Polls the window's centre pixel until it shows the colour; the time it was first seen.
    std::optional<Clock::time_point> waitForColour(unsigned long colour)
    {
        const auto deadline = Clock::now() + kColourDeadline;
        for (;;) {
            const auto now = Clock::now();
            if (pixel() == colour)
                return now;
            if (now > deadline)
                return std::nullopt;
        }
    }

    void focus()
    {
        XWarpPointer(dpy_, None, window_, 0, 0, 0, 0, x_, y_);
        XSetInputFocus(dpy_, window_, RevertToPointerRoot, CurrentTime);
        XSync(dpy_, False);
    }

    void key(bool down)
    {
        XTestFakeKeyEvent(dpy_, keycode_, down ? True : False, CurrentTime);
        XFlush(dpy_);
    }

    int width() const { return width_; }
    int height() const { return height_; }

private:
    bool hasTitle(Window w, const std::string& title)
    {
        if (title.empty())
            return true;
        char* name = nullptr;
        const bool same = XFetchName(dpy_, w, &name) && name && title == name;
        if (name)
            XFree(name);
        return same;
    }

    long windowPid(Window w)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(dpy_, w, pidAtom_, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
                Success &&
            data && count == 1 && format == 32)
            pid = *reinterpret_cast<long*>(data);
        if (data)
            XFree(data);
        return pid;
    }

    unsigned long pixel()
    {
        XImage* image = XGetImage(dpy_, window_, x_, y_, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return ~0ul;
        const unsigned long p = XGetPixel(image, 0, 0) & 0xffffff;
        XDestroyImage(image);
        return p;
    }

    Display* dpy_ = nullptr;
    Window root_ = None, window_ = None;
    Atom pidAtom_ = None;
    KeyCode keycode_ = 0;
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
};

// Records a PulseAudio source in the background. Each sample gets a time on the
// probe's clock from the stream's own pace: the server delivers samples at the
// rate it produces them, so the earliest arrival relative to the sample count
// (the least delayed read) fixes where sample 0 lies. A null sink mixes one
// block ahead, so times come out that much early; the floor, measured the same
// way, shows where zero lies.
class Recorder
{
public:
    explicit Recorder(const std::string& source)
    {
        const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 1};
        const auto fragment = static_cast<uint32_t>(kFragmentFrames * sizeof(int16_t));
        const pa_buffer_attr attr{static_cast<uint32_t>(-1), static_cast<uint32_t>(-1), static_cast<uint32_t>(-1),
                                  static_cast<uint32_t>(-1), fragment};
        int error = 0;
        stream_ = pa_simple_new(nullptr, "probe", PA_STREAM_RECORD, source.empty() ? nullptr : source.c_str(),
                                "recording", &spec, nullptr, &attr, &error);
        if (!stream_) {
            std::fprintf(stderr, "probe: cannot record: %s\n", pa_strerror(error));
            std::exit(1);
        }
        thread_ = std::thread([this] { run(); });
    }
    ~Recorder()
    {
        stop_ = true;
        thread_.join();
        pa_simple_free(stream_);
    }

    // Start of sound at or after `from`, before `until`: the time of its first loud sample.
    std::optional<Clock::time_point> onset(Clock::time_point from, Clock::time_point until)
    {
        std::lock_guard lock(mutex_);
        const auto zero = sampleZero();
        auto index = [&](Clock::time_point t) {
            const double i = std::chrono::duration<double>(t - zero).count() * kRate;
            return static_cast<size_t>(std::clamp(i, 0.0, static_cast<double>(samples_.size())));
        };
        for (size_t i = index(from), end = index(until); i < end; ++i)
            if (std::abs(samples_[i]) > kLoud)
                return zero + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(i) / kRate);
        return std::nullopt;
    }

private:
    void run()
    {
        std::vector<int16_t> fragment(kFragmentFrames);
        const auto began = Clock::now();
        while (!stop_) {
            if (pa_simple_read(stream_, fragment.data(), fragment.size() * sizeof(int16_t), nullptr) < 0)
                return;
            const auto now = Clock::now();
            std::lock_guard lock(mutex_);
            samples_.insert(samples_.end(), fragment.begin(), fragment.end());
            // The first reads drain what the server held before the stream ran steadily.
            if (now - began > std::chrono::milliseconds(200)) {
                const auto zero = now - std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(samples_.size()) / kRate);
                if (!zero_ || zero < *zero_)
                    zero_ = zero;
            }
        }
    }

    Clock::time_point sampleZero() const { return zero_.value_or(Clock::time_point{}); }

    pa_simple* stream_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<int16_t> samples_;
    std::optional<Clock::time_point> zero_;
};

int randomIn(std::mt19937& rng, int low, int high)
{
    return std::uniform_int_distribution<int>(low, std::max(low, high))(rng);
}

// Waits until the program's window shows the normal colour; when it first did.
std::optional<Clock::time_point> showUp(Screen& screen, const Target& target, const std::string& title)
{
    if (!screen.waitForWindow(target.pid(), title)) {
        std::printf("miss window\n");
        return std::nullopt;
    }
    const auto shown = screen.waitForColour(kRed);
    if (!shown)
        std::printf("miss normal\n");
    else
        std::printf("size %d %d\n", screen.width(), screen.height());
    return shown;
}

// Waits for the program's window in the normal colour, gives it the keyboard and lets it settle.
bool startFocused(Screen& screen, const Target& target, const Options& o)
{
    if (!showUp(screen, target, o.title))
        return false;
    screen.focus();
    sleepMs(o.firstWait);
    return true;
}

int measureColour(const Options& o)
{
    Screen screen;
    Target target(o.command);
    if (!startFocused(screen, target, o))
        return 1;
    std::mt19937 rng(std::random_device{}());
    for (int i = 0; i < o.presses; ++i) {
        const auto pressed = Clock::now();
        screen.key(true);
        if (const auto seen = screen.waitForColour(kGreen))
            std::printf("press %.3f\n", Ms(*seen - pressed).count());
        else
            std::printf("miss press\n");
        // Held for a time counted from the press, so a press shown late does not shorten the next wait.
        const int hold = randomIn(rng, o.holdMin, o.holdMax);
        std::this_thread::sleep_until(pressed + std::chrono::milliseconds(hold));
        const auto released = Clock::now();
        screen.key(false);
        if (const auto seen = screen.waitForColour(kRed))
            std::printf("release %.3f\n", Ms(*seen - released).count());
        else
            std::printf("miss release\n");
        std::fflush(stdout);
        sleepMs(randomIn(rng, o.gapMin, o.gapMax));
    }
    return 0;
}

int measureStartup(const Options& o)
{
    Screen screen;
    Target target(o.command);
    const auto shown = showUp(screen, target, o.title);
    if (!shown)
        return 1;
    std::printf("startup %.3f\n", Ms(*shown - target.started()).count());
    sleepMs(o.settle);
    std::printf("hwm %ld\n", target.peakResidentKb());
    if (o.idle > 0) {
        const double before = target.cpuMs();
        sleepMs(o.idle);
        std::printf("idle %.3f\n", 100.0 * (target.cpuMs() - before) / o.idle); // percent of one core
    }
    return 0;
}

int measureSound(const Options& o)
{
    Recorder recorder(o.source);
    sleepMs(300);
    Screen screen;
    Target target(o.command);
    if (!startFocused(screen, target, o))
        return 1;
    std::mt19937 rng(std::random_device{}());
    std::vector<Clock::time_point> presses;
    for (int i = 0; i < o.presses; ++i) {
        presses.push_back(Clock::now());
        screen.key(true);
        std::this_thread::sleep_until(presses.back() + std::chrono::milliseconds(randomIn(rng, o.holdMin, o.holdMax)));
        screen.key(false);
        sleepMs(randomIn(rng, o.gapMin, o.gapMax));
    }
    sleepMs(500); // the last sound reaches the recording
    for (size_t i = 0; i < presses.size(); ++i) {
        const auto until = i + 1 < presses.size() ? presses[i + 1] : Clock::now();
        const char* which = i == 0 ? "first" : "later";
        // A little before the press, so a clock offset between recording and probe could show as a negative figure.
        if (const auto heard = recorder.onset(presses[i] - std::chrono::milliseconds(5), until))
            std::printf("sound %s %.3f\n", which, Ms(*heard - presses[i]).count());
        else
            std::printf("miss sound %s\n", which);
    }
    return 0;
}

void usage()
{
    std::fprintf(stderr,
                 "usage: probe colour|startup|sound [--presses N] [--hold MIN MAX] [--gap MIN MAX]\n"
                 "             [--first-wait MS] [--settle MS] [--idle MS] [--source NAME] [--title TEXT]\n"
                 "             -- PROGRAM ARGS...\n");
    std::exit(2);
}

Options parse(int argc, char** argv)
{
    Options o;
    int i = 2;
    auto next = [&] {
        if (i + 1 >= argc)
            usage();
        return argv[++i];
    };
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            o.command.assign(argv + i + 1, argv + argc);
            break;
        }
        if (a == "--presses")
            o.presses = std::atoi(next());
        else if (a == "--hold")
            o.holdMin = std::atoi(next()), o.holdMax = std::atoi(next());
        else if (a == "--gap")
            o.gapMin = std::atoi(next()), o.gapMax = std::atoi(next());
        else if (a == "--first-wait")
            o.firstWait = std::atoi(next());
        else if (a == "--settle")
            o.settle = std::atoi(next());
        else if (a == "--idle")
            o.idle = std::atoi(next());
        else if (a == "--source")
            o.source = next();
        else if (a == "--title")
            o.title = next();
        else
            usage();
    }
    if (o.command.empty())
        usage();
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        usage();
    const std::string mode = argv[1];
    const Options o = parse(argc, argv);
    if (mode == "colour")
        return measureColour(o);
    if (mode == "startup")
        return measureStartup(o);
    if (mode == "sound")
        return measureSound(o);
    usage();
}
