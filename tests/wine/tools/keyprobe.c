/* Another program's view of the keyboard, for the Wine tests: a low-level
 * keyboard hook of its own that passes every key on and prints one line per
 * key it sees ("down 91", "up 18 injected"), and "ready" once it is in place.
 * A key that never reaches it was kept by a hook installed after it. Its
 * window, "Lumitap key probe", can take the keyboard when Lumitap's is not
 * there (Wine hears the X server's keys only through a window of its own).
 * Started as "keyprobe detail", each key's line also gives its scan code,
 * its extended flag and its time ("down 92 injected scan 92 ext 1 time 5120"
 * has " injected" only for an injected key), and a line "foreground <title>"
 * says each change of the foreground window. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

static int detail;

static LRESULT CALLBACK onKey(int code, WPARAM message, LPARAM data)
{
    if (code == HC_ACTION) {
        const KBDLLHOOKSTRUCT *key = (const KBDLLHOOKSTRUCT *)data;
        const int up = message == WM_KEYUP || message == WM_SYSKEYUP;
        printf("%s %lu%s", up ? "up" : "down", (unsigned long)key->vkCode,
               (key->flags & LLKHF_INJECTED) ? " injected" : "");
        if (detail)
            printf(" scan %lu ext %d time %lu", (unsigned long)key->scanCode, (key->flags & LLKHF_EXTENDED) ? 1 : 0,
                   (unsigned long)key->time);
        printf("\n");
        fflush(stdout);
    }
    return CallNextHookEx(NULL, code, message, data);
}

/* Polled: the system tells a program of no foreground change but its own. */
static void CALLBACK onTimer(HWND window, UINT message, UINT_PTR id, DWORD time)
{
    static HWND last = (HWND)-1;
    HWND now = GetForegroundWindow();
    char title[256] = "";
    (void)window, (void)message, (void)id, (void)time;
    if (now == last)
        return;
    last = now;
    if (!now || !GetWindowTextA(now, title, sizeof title))
        strcpy(title, now ? "?" : "none");
    printf("foreground %s\n", title);
    fflush(stdout);
}

int main(int argc, char **argv)
{
    MSG msg;
    detail = argc > 1 && strcmp(argv[1], "detail") == 0;
    WNDCLASSW windowClass = {0};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(NULL);
    windowClass.lpszClassName = L"LumitapKeyProbe";
    RegisterClassW(&windowClass);
    CreateWindowW(L"LumitapKeyProbe", L"Lumitap key probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, NULL,
                  NULL, windowClass.hInstance, NULL);
    if (!SetWindowsHookExW(WH_KEYBOARD_LL, onKey, GetModuleHandleW(NULL), 0)) {
        printf("failed %lu\n", (unsigned long)GetLastError());
        return 1;
    }
    printf("ready\n");
    fflush(stdout);
    if (detail)
        SetTimer(NULL, 0, 5, onTimer);
    while (GetMessageW(&msg, NULL, 0, 0) > 0)
        DispatchMessageW(&msg);
    return 0;
}
