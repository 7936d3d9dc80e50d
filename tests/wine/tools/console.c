/* Runs a program from a console of its own, as a user runs one from the
 * command prompt, and prints what the console shows once it has ended, then
 * "exit <status>". The program gets no standard handles of its own: a window
 * program started from a console on Windows has none, and what it prints
 * reaches the console only if it joins it.
 *   console.exe <seconds to wait> <program> [arguments...]
 * Ends with 2 when the program is still running after that many seconds. */
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>
#include <windows.h>

/* The command line after its next word (a name in quotes is one word). */
static const wchar_t *afterWord(const wchar_t *line)
{
    while (*line == L' ')
        ++line;
    if (*line == L'"') {
        line = wcschr(line + 1, L'"');
        line = line ? line + 1 : L"";
    } else {
        while (*line && *line != L' ')
            ++line;
    }
    while (*line == L' ')
        ++line;
    return line;
}

int main(void)
{
    const wchar_t *seconds = afterWord(GetCommandLineW());
    const DWORD wait = (DWORD)_wtoi(seconds) * 1000;
    /* The command line from the program's name on, as it was given. */
    wchar_t *command = _wcsdup(afterWord(seconds));
    if (wait == 0 || !*command)
        return 1;

    /* What the console shows goes to the tests through the output given to this program. */
    HANDLE report = GetStdHandle(STD_OUTPUT_HANDLE);
    FreeConsole();
    if (!AllocConsole())
        return 1;
    HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                OPEN_EXISTING, 0, NULL);

    STARTUPINFOW start;
    ZeroMemory(&start, sizeof start);
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = start.hStdOutput = start.hStdError = NULL;
    PROCESS_INFORMATION process;
    if (!CreateProcessW(NULL, command, NULL, NULL, FALSE, 0, NULL, NULL, &start, &process))
        return 1;
    const DWORD waited = WaitForSingleObject(process.hProcess, wait);
    if (waited != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 1);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);

    CONSOLE_SCREEN_BUFFER_INFO info;
    char text[256];
    DWORD written;
    if (GetConsoleScreenBufferInfo(screen, &info)) {
        const SHORT width = info.dwSize.X;
        wchar_t *row = malloc(sizeof(wchar_t) * (size_t)width);
        for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
            COORD at = {0, y};
            DWORD got = 0;
            ReadConsoleOutputCharacterW(screen, row, (DWORD)width, at, &got);
            while (got > 0 && row[got - 1] == L' ')
                --got;
            const int length = WideCharToMultiByte(CP_UTF8, 0, row, (int)got, text, sizeof text - 2, NULL, NULL);
            text[length] = '\n';
            WriteFile(report, text, (DWORD)length + 1, &written, NULL);
        }
        free(row);
    }
    const int length = snprintf(text, sizeof text, "exit %lu\n", (unsigned long)status);
    WriteFile(report, text, (DWORD)length, &written, NULL);
    return waited == WAIT_OBJECT_0 ? 0 : 2;
}
