/* SPDX-License-Identifier: Apache-2.0 */
#include <ostrel/ostrel.h>
#include <stdio.h>

/* OSR_Run must reject a null input with OSR_BAD_INPUT. OSR_Done is called even if OSR_Init gave
   NULL. */
int main(void) {
  OSR_Session *session = OSR_Init();
  int ok = session != NULL && OSR_Run(session, NULL, NULL) == OSR_BAD_INPUT;
  OSR_Done(session);
  puts(ok ? "consumer: ok" : "consumer: unexpected result");
  return ok ? 0 : 1;
}
