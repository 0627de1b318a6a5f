/* The simulated network drives whose behaviour the library is (hxr_net_drive.c; its
 * entry hxr_net_drive_add is declared in Orv10hxr.h): what the loader entries reach of it
 * beside that entry. It stands above the start-up and cycle of an instance. */
#ifndef HXR_NET_DRIVE_H
#define HXR_NET_DRIVE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Forgets the simulated network drives' instances (their memory goes with the kernel's). */
void hxr_net_forget(void);

#ifdef __cplusplus
}
#endif
#endif
