// Plays through SoundOutput on the real SDL audio device, one command after
// another, and prints when each call began and returned (ms since start):
//
//   audioprobe wait 300 ntspk 288 sound 103 wait 50 stop file x.wav memory y.wav wait 500
//
// ntspk/playspk NOTE, sound ID (BeginPlaySound), stop (StopSound), file PATH
// (playWaveFile), memory PATH (the file's bytes handed to playMemory as they
// are), beep HZxMS (a tone straight to the device), wait MS. The device starts
// opening at once, as Lumitap's does once its window is drawn.

#include "core/regularfile.h"
#include "main_window/soundoutput.h"
#include "platform/audio/linuxaudiodevice.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char* argv[])
{
    const auto start = Clock::now();
    QCoreApplication app(argc, argv);
    platform::LinuxAudioDevice device;
    SoundOutput out(device);
    out.openDevice();

    for (int i = 1; i < argc; ++i) {
        const std::string command = argv[i];
        const bool takesArgument = command != "stop";
        if (takesArgument && i + 1 >= argc) {
            std::fprintf(stderr, "audioprobe: %s needs an argument\n", command.c_str());
            return 2;
        }
        const std::string argument = takesArgument ? argv[++i] : "";
        const double began = msSince(start);
        if (command == "wait")
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argument.c_str())));
        else if (command == "ntspk")
            out.NtSpk(static_cast<int16_t>(std::atoi(argument.c_str())));
        else if (command == "playspk")
            out.PlaySpk(static_cast<int16_t>(std::atoi(argument.c_str())));
        else if (command == "sound")
            out.BeginPlaySound(static_cast<int16_t>(std::atoi(argument.c_str())));
        else if (command == "stop")
            out.StopSound();
        else if (unsigned hz = 0, ms = 0; command == "beep" && std::sscanf(argument.c_str(), "%ux%u", &hz, &ms) == 2)
            device.beep(hz, ms);
        else if (command == "file")
            out.playWaveFile(QString::fromLocal8Bit(argument.c_str()));
        else if (command == "memory") {
            auto bytes = readRegularFile(argument, platform::LinuxAudioDevice::kMaxFileBytes);
            if (!bytes) {
                std::fprintf(stderr, "audioprobe: cannot read %s\n", argument.c_str());
                return 2;
            }
            device.playMemory(std::make_shared<const std::vector<uint8_t>>(std::move(*bytes)));
        } else {
            std::fprintf(stderr, "audioprobe: unknown command %s\n", command.c_str());
            return 2;
        }
        std::printf("%.1f %.1f %s %s\n", began, msSince(start), command.c_str(), argument.c_str());
        std::fflush(stdout);
    }
    return 0;
}
