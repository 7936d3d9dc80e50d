/* Ends the user's session for one program, as Windows does at logoff: asks
 * its window WM_QUERYENDSESSION, tells it WM_ENDSESSION, and ends the process
 * as soon as that has been answered; whatever the program left for later is
 * lost, as it is on Windows. With "cancel", a logoff that another program
 * refused: WM_ENDSESSION says the session goes on, and the program is left
 * running.
 *   endsession.exe end|cancel <title of the program's window> */
#include <stdio.h>
#include <windows.h>

int main(void)
{
    const wchar_t *line = GetCommandLineW();
    /* The title: everything after this program's name. */
    if (*line == L'"') {
        line = wcschr(line + 1, L'"');
        line = line ? line + 1 : L"";
    } else {
        while (*line && *line != L' ')
            ++line;
    }
    while (*line == L' ')
        ++line;
    const BOOL cancel = wcsncmp(line, L"cancel ", 7) == 0;
    if (!cancel && wcsncmp(line, L"end ", 4) != 0)
        return 1;
    line += cancel ? 7 : 4;
    wchar_t title[256];
    lstrcpynW(title, *line == L'"' ? line + 1 : line, 256);
    const int length = lstrlenW(title);
    if (length > 0 && title[length - 1] == L'"')
        title[length - 1] = 0; /* a title with a space comes in quotes */
    HWND window = FindWindowW(NULL, title);
    if (!window) {
        fprintf(stderr, "no window titled %ls\n", title);
        return 1;
    }
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    if (!process) {
        fprintf(stderr, "the window's process cannot be ended (error %lu)\n", GetLastError());
        return 1;
    }
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000, &answer);
    SendMessageTimeoutW(window, WM_ENDSESSION, !cancel, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000, &answer);
    if (!cancel)
        TerminateProcess(process, 1);
    puts(cancel ? "cancelled" : "ended");
    return 0;
}
