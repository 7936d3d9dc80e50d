/* Prints the text on the system's clipboard, in UTF-8, for the Wine tests
 * (Qt's message box puts its title, message and buttons there on Ctrl+C).
 * Ends with 1 and prints nothing when the clipboard holds no text. */
#include <stdio.h>
#include <windows.h>

int main(void)
{
    if (!OpenClipboard(NULL))
        return 1;
    int status = 1;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const wchar_t *text = data ? (const wchar_t *)GlobalLock(data) : NULL;
    if (text) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
        char *utf8 = size > 0 ? (char *)HeapAlloc(GetProcessHeap(), 0, size) : NULL;
        if (utf8 && WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, size, NULL, NULL) > 0) {
            fputs(utf8, stdout);
            status = 0;
        }
        GlobalUnlock(data);
    }
    CloseClipboard();
    return status;
}
