// The counted component start-up shared by the devices built on components (the
// display, the keyboard, the sound device): the first user starts the component
// library, the last one to leave stops it. Main thread only.
#pragma once

// 0 when the component library runs (started now or already), 1 when it could not
// start (reported to the error log). Each 0 is matched by one UninitializeCOM.
int InitializeCOM();
void UninitializeCOM();
