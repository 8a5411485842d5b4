/* The contract between the program and the key-hook library. Both sides
 * include this header; the library knows nothing of Qt. */
#ifndef Q5_HOOKAPI_H
#define Q5_HOOKAPI_H

#ifdef __cplusplus
extern "C" {
#endif

/* What the program hands over as the "window" that receives reports. `post`
 * is called from the library's own thread and must be safe there; it queues
 * the message for the program's window. */
typedef struct Q5HookTarget
{
    void (*post)(void* context, unsigned int message, unsigned long wParam, long lParam);
    void* context;
} Q5HookTarget;

/* Reports. */
#define Q5_HOOK_KEY_MESSAGE 1034u   /* wParam virtual-key code, lParam flags */
#define Q5_HOOK_MOUSE_MESSAGE 5121u /* wParam 0x201/0x202, 0x204/0x205, 0x207/0x208 */
#define Q5_HOOK_FLAG_EXTENDED 0x01
#define Q5_HOOK_FLAG_RELEASED 0x80

/* The library's file name beside the program. */
#define Q5_HOOK_LIBRARY_NAME "libKBHook.so"

/* The five exports, looked up by name. */
typedef void (*Q5InstallHookFn)(Q5HookTarget* target);
typedef void (*Q5RemoveHookFn)(void);
typedef void (*Q5EnableHookFn)(int enable);

#ifdef __cplusplus
}
#endif

#endif
