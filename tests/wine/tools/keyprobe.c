/* Another program's view of the keyboard, for the Wine tests: a low-level
 * keyboard hook of its own that passes every key on and prints one line per
 * key it sees ("down 91", "up 18 injected"), and "ready" once it is in place.
 * A key that never reaches it was kept by a hook installed after it. Its
 * window, "Lumitap key probe", can take the keyboard when Lumitap's is not
 * there (Wine hears the X server's keys only through a window of its own). */
#include <stdio.h>
#include <windows.h>

static LRESULT CALLBACK onKey(int code, WPARAM message, LPARAM data)
{
    if (code == HC_ACTION) {
        const KBDLLHOOKSTRUCT *key = (const KBDLLHOOKSTRUCT *)data;
        const int up = message == WM_KEYUP || message == WM_SYSKEYUP;
        printf("%s %lu%s\n", up ? "up" : "down", (unsigned long)key->vkCode,
               (key->flags & LLKHF_INJECTED) ? " injected" : "");
        fflush(stdout);
    }
    return CallNextHookEx(NULL, code, message, data);
}

int main(void)
{
    MSG msg;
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
    while (GetMessageW(&msg, NULL, 0, 0) > 0)
        DispatchMessageW(&msg);
    return 0;
}
