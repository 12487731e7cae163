// Reads an AppImage the way desktops do, through Debian's libappimage:
//   appimage_inspect APPIMAGE ENTRY OUT_DIR
// prints the image type, the payload offset and whether the entry asks for a terminal, one
// "key=value" a line, and writes the image's file list (OUT_DIR/files), the desktop entry ENTRY
// (OUT_DIR/entry) and the .DirIcon (OUT_DIR/icon), each read following links inside the image.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <appimage/appimage.h>

static int save(const char* appimage, const char* inside, const char* folder, const char* name) {
  char* buffer = NULL;
  unsigned long size = 0;
  if (!appimage_read_file_into_buffer_following_symlinks(appimage, inside, &buffer, &size)) {
    fprintf(stderr, "cannot read %s from %s\n", inside, appimage);
    return 1;
  }
  char path[4096];
  snprintf(path, sizeof path, "%s/%s", folder, name);
  FILE* out = fopen(path, "wb");
  int failed = out == NULL || fwrite(buffer, 1, size, out) != size;
  if (out != NULL && fclose(out) != 0) failed = 1;
  free(buffer);
  return failed;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s APPIMAGE ENTRY OUT_DIR\n", argv[0]);
    return 2;
  }
  const char* appimage = argv[1];
  printf("type=%d\n", appimage_get_type(appimage, false));
  printf("offset=%lld\n", (long long)appimage_get_payload_offset(appimage));
  printf("terminal=%d\n", appimage_is_terminal_app(appimage));

  char path[4096];
  snprintf(path, sizeof path, "%s/files", argv[3]);
  FILE* list = fopen(path, "w");
  if (list == NULL) return 1;
  char** files = appimage_list_files(appimage);
  for (char** file = files; file != NULL && *file != NULL; ++file) fprintf(list, "%s\n", *file);
  appimage_string_list_free(files);
  if (fclose(list) != 0) return 1;
  return save(appimage, argv[2], argv[3], "entry") | save(appimage, ".DirIcon", argv[3], "icon");
}
