// Preloaded into the shipped binary by the process tests, to look inside start-up without any
// test hook in the program itself.
//  - VELTRANE_PROBE_THREADS=<file>: every thread that names itself appends the name the kernel
//    kept and its stack size to <file>.
//  - VELTRANE_PROBE_FAIL_URI=<prefix>: parsing a URI that starts with <prefix> fails.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <glib.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Runs in the thread that names itself: records the name the kernel kept and the thread's stack
// size, as "<name>\t<stack bytes>".
int pthread_setname_np(pthread_t thread, const char* name) {
  static int (*real)(pthread_t, const char*);
  if (!real) real = (int (*)(pthread_t, const char*))dlsym(RTLD_NEXT, "pthread_setname_np");
  int result = real(thread, name);
  const char* path = getenv("VELTRANE_PROBE_THREADS");
  if (path && pthread_equal(thread, pthread_self())) {
    char kept[64] = {0};
    FILE* comm = fopen("/proc/thread-self/comm", "r");
    if (comm) {
      if (fgets(kept, sizeof kept, comm)) kept[strcspn(kept, "\n")] = 0;
      fclose(comm);
    }
    size_t stack = 0;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
      pthread_attr_getstacksize(&attributes, &stack);
      pthread_attr_destroy(&attributes);
    }
    FILE* out = fopen(path, "a");
    if (out) {
      fprintf(out, "%s\t%zu\n", kept, stack);
      fclose(out);
    }
  }
  return result;
}

GUri* g_uri_parse(const gchar* uri_string, GUriFlags flags, GError** error) {
  static GUri* (*real)(const gchar*, GUriFlags, GError**);
  if (!real) real = (GUri * (*)(const gchar*, GUriFlags, GError**)) dlsym(RTLD_NEXT, "g_uri_parse");
  const char* prefix = getenv("VELTRANE_PROBE_FAIL_URI");
  if (prefix && uri_string && strncmp(uri_string, prefix, strlen(prefix)) == 0) {
    g_set_error_literal(error, G_URI_ERROR, G_URI_ERROR_FAILED, "refused by the start-up probe");
    return NULL;
  }
  return real(uri_string, flags, error);
}
