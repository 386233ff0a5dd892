/* Resource ids of clock.exe, shared by clock.rc and the Windows backend. */
#ifndef CLOCK_RESOURCE_H
#define CLOCK_RESOURCE_H

/* Icons: the clock face has the lowest id, so Explorer shows it as the program's icon. */
#define IDI_CLOCKFACE 1
#define IDI_GRID 2

/* RCDATA */
#define IDR_ABOUTPICTURE 1
#define IDR_ABOUTPICTURE_2X 2 /* the same picture for 200 %: twice the pixels */

#endif
