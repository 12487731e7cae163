// The program at the front of Veltrane's AppImage. The file is this ELF program followed by a
// SquashFS image of the application directory, starting where the ELF file ends.
//
//   Veltrane-….AppImage [ARGS]     mounts the image through FUSE under $TMPDIR/.mount_…, runs its
//                                  AppRun with ARGS, and unmounts it when AppRun has ended
//   … --appimage-extract           writes the image's files into ./squashfs-root
//   … --appimage-offset            prints where the image starts in the file
//   APPIMAGE_EXTRACT_AND_RUN=1 …   for machines without FUSE: extracts the image into a temporary
//                                  folder, runs AppRun from there, and removes the folder after
//
// Only the mounted run sets APPDIR (the mount) and APPIMAGE (this file): the program trusts the
// two only when it runs from a mount, so an extracted run leaves them unset.
#define _GNU_SOURCE
// First: its configuration sets feature macros that the C library's headers then take up.
#include <ll.h>

#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

static volatile pid_t g_child = 0;

static int fail(const char* what) {
  fprintf(stderr, "AppImage: %s\n", what);
  return 127;
}

// The image starts where the ELF file ends: after its section header table or its last segment,
// whichever lies further.
static off_t image_offset(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  Elf64_Ehdr header;
  off_t end = -1;
  if (pread(fd, &header, sizeof header, 0) == (ssize_t)sizeof header &&
      memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64) {
    end = (off_t)(header.e_shoff + (Elf64_Off)header.e_shentsize * header.e_shnum);
    for (int i = 0; i < header.e_phnum; ++i) {
      Elf64_Phdr segment;
      off_t at = (off_t)(header.e_phoff + (Elf64_Off)i * header.e_phentsize);
      if (pread(fd, &segment, sizeof segment, at) != (ssize_t)sizeof segment) {
        end = -1;
        break;
      }
      if ((off_t)(segment.p_offset + segment.p_filesz) > end) end = (off_t)(segment.p_offset + segment.p_filesz);
    }
  }
  close(fd);
  return end;
}

static const char* temp_dir(void) {
  const char* tmp = getenv("TMPDIR");
  return tmp != NULL && *tmp != '\0' ? tmp : "/tmp";
}

static int write_file(sqfs* fs, sqfs_inode* inode, const char* path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, inode->base.mode & 0777);
  if (fd < 0) return -1;
  char buffer[65536];
  sqfs_off_t done = 0;
  sqfs_off_t total = (sqfs_off_t)inode->xtra.reg.file_size;
  while (done < total) {
    sqfs_off_t size = total - done < (sqfs_off_t)sizeof buffer ? total - done : (sqfs_off_t)sizeof buffer;
    if (sqfs_read_range(fs, inode, done, &size, buffer) != SQFS_OK || size <= 0 ||
        write(fd, buffer, (size_t)size) != (ssize_t)size) {
      close(fd);
      return -1;
    }
    done += size;
  }
  // The mode again: open's mode is reduced by the umask.
  if (fchmod(fd, inode->base.mode & 0777) != 0) {
    close(fd);
    return -1;
  }
  return close(fd);
}

static int write_entry(sqfs* fs, sqfs_inode* inode, const char* path) {
  switch (inode->base.inode_type) {
    case SQUASHFS_DIR_TYPE:
    case SQUASHFS_LDIR_TYPE:
      if (mkdir(path, 0700) != 0 && errno != EEXIST) return -1;
      return chmod(path, (inode->base.mode & 0777) | 0700);
    case SQUASHFS_REG_TYPE:
    case SQUASHFS_LREG_TYPE:
      unlink(path);
      return write_file(fs, inode, path);
    case SQUASHFS_SYMLINK_TYPE:
    case SQUASHFS_LSYMLINK_TYPE: {
      char target[PATH_MAX];
      size_t size = sizeof target;
      if (inode->xtra.symlink_size >= sizeof target || sqfs_readlink(fs, inode, target, &size) != SQFS_OK) return -1;
      unlink(path);
      return symlink(target, path);
    }
    default:  // devices, pipes and sockets have no place in an application directory
      return 0;
  }
}

// Writes every file of the image into `target`, which is created when missing.
static int extract(const char* image, off_t offset, const char* target) {
  sqfs fs;
  if (sqfs_open_image(&fs, image, (size_t)offset) != SQFS_OK) return fail("cannot read the image in this file");
  if (mkdir(target, 0755) != 0 && errno != EEXIST) {
    sqfs_destroy(&fs);
    return fail("cannot create the folder to extract into");
  }
  sqfs_traverse traversal;
  sqfs_err error = sqfs_traverse_open(&traversal, &fs, sqfs_inode_root(&fs));
  int status = error == SQFS_OK ? 0 : 1;
  while (status == 0 && sqfs_traverse_next(&traversal, &error)) {
    if (traversal.dir_end) continue;
    char path[PATH_MAX];
    sqfs_inode inode;
    if (snprintf(path, sizeof path, "%s/%s", target, traversal.path) >= (int)sizeof path ||
        sqfs_inode_get(&fs, &inode, traversal.entry.inode) != SQFS_OK || write_entry(&fs, &inode, path) != 0) {
      fprintf(stderr, "AppImage: cannot extract %s\n", traversal.path);
      status = 1;
    }
  }
  if (error != SQFS_OK) status = 1;
  sqfs_traverse_close(&traversal);
  sqfs_destroy(&fs);
  return status == 0 ? 0 : fail("extracting the image failed");
}

static void forward_signal(int signal_number) {
  if (g_child > 0) kill(g_child, signal_number);
}

// Runs AppRun from `appdir` with this program's arguments; answers its exit status. A signal that
// would end this program goes to AppRun instead, so the cleanup after it still happens.
static int run_app(const char* appdir, char** argv) {
  char apprun[PATH_MAX];
  if (snprintf(apprun, sizeof apprun, "%s/AppRun", appdir) >= (int)sizeof apprun) return fail("path too long");
  struct sigaction forward = {0};
  forward.sa_handler = forward_signal;
  sigemptyset(&forward.sa_mask);
  const int forwarded[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  for (size_t i = 0; i < sizeof forwarded / sizeof forwarded[0]; ++i) sigaction(forwarded[i], &forward, NULL);

  pid_t child = fork();
  if (child < 0) return fail("cannot start AppRun");
  if (child == 0) {
    argv[0] = apprun;
    execv(apprun, argv);
    perror("AppImage: cannot run AppRun");
    _exit(127);
  }
  g_child = child;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return fail("lost AppRun");
  }
  g_child = 0;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
}

static int remove_entry(const char* path, const struct stat* info, int type, struct FTW* where) {
  (void)info;
  (void)type;
  (void)where;
  return remove(path);
}

static int extract_and_run(const char* image, off_t offset, char** argv) {
  char target[PATH_MAX];
  if (snprintf(target, sizeof target, "%s/appimage_extracted_XXXXXX", temp_dir()) >= (int)sizeof target ||
      mkdtemp(target) == NULL)
    return fail("cannot create a temporary folder");
  int status = extract(image, offset, target);
  if (status == 0) status = run_app(target, argv);
  nftw(target, remove_entry, 16, FTW_DEPTH | FTW_PHYS);
  return status;
}

static void* serve(void* session) {
  fuse_session_loop(session);
  return NULL;
}

static int mount_and_run(const char* image, off_t offset, char** argv) {
  const char* name = strrchr(image, '/') != NULL ? strrchr(image, '/') + 1 : image;
  char mountpoint[PATH_MAX];
  if (snprintf(mountpoint, sizeof mountpoint, "%s/.mount_%.6sXXXXXX", temp_dir(), name) >= (int)sizeof mountpoint ||
      mkdtemp(mountpoint) == NULL)
    return fail("cannot create a mount point");

  sqfs_ll* filesystem = sqfs_ll_open(image, (size_t)offset);
  if (filesystem == NULL) {
    rmdir(mountpoint);
    return fail("cannot read the image in this file");
  }
  struct fuse_lowlevel_ops operations = {0};
  operations.lookup = sqfs_ll_op_lookup;
  operations.forget = sqfs_ll_op_forget;
  operations.getattr = sqfs_ll_op_getattr;
  operations.readlink = sqfs_ll_op_readlink;
  operations.open = sqfs_ll_op_open;
  operations.read = sqfs_ll_op_read;
  operations.release = sqfs_ll_op_release;
  operations.opendir = sqfs_ll_op_opendir;
  operations.readdir = sqfs_ll_op_readdir;
  operations.releasedir = sqfs_ll_op_releasedir;
  operations.statfs = stfs_ll_op_statfs;
  operations.getxattr = sqfs_ll_op_getxattr;
  operations.listxattr = sqfs_ll_op_listxattr;
  operations.create = sqfs_ll_op_create;
  char* options[] = {argv[0], "-o", "ro,nodev,nosuid,subtype=appimage", NULL};
  struct fuse_args arguments = FUSE_ARGS_INIT(3, options);
  struct fuse_session* session = fuse_session_new(&arguments, &operations, sizeof operations, filesystem);
  if (session == NULL || fuse_session_mount(session, mountpoint) != 0) {
    if (session != NULL) fuse_session_destroy(session);
    rmdir(mountpoint);
    fprintf(stderr,
            "AppImage: cannot mount the image through FUSE (it needs /dev/fuse and fusermount3).\n"
            "Run it as `%s --appimage-extract` and start squashfs-root/AppRun, or with "
            "APPIMAGE_EXTRACT_AND_RUN=1.\n",
            image);
    return 127;
  }

  // The file system is served by a thread that takes no signals; AppRun runs in a child.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  pthread_t server;
  int started = pthread_create(&server, NULL, serve, session);
  pthread_sigmask(SIG_SETMASK, &previous, NULL);
  int status;
  if (started != 0) {
    status = fail("cannot serve the mounted image");
  } else {
    char here[PATH_MAX];
    setenv("APPDIR", mountpoint, 1);
    setenv("APPIMAGE", image, 1);
    setenv("ARGV0", argv[0], 1);
    if (getcwd(here, sizeof here) != NULL) setenv("OWD", here, 1);
    status = run_app(mountpoint, argv);
  }
  // Unmounting ends the server's loop; a process still holding a file of the image keeps it
  // until it lets go (the unmount is lazy).
  fuse_session_exit(session);
  fuse_session_unmount(session);
  if (started == 0) pthread_join(server, NULL);
  fuse_session_destroy(session);
  rmdir(mountpoint);
  return status;  // the image's reader goes with the process
}

int main(int argc, char** argv) {
  char image[PATH_MAX];
  if (realpath("/proc/self/exe", image) == NULL) return fail("cannot find this file");
  off_t offset = image_offset(image);
  if (offset <= 0) return fail("this file has no image after its program");

  if (argc > 1 && strcmp(argv[1], "--appimage-offset") == 0) {
    printf("%lld\n", (long long)offset);
    return 0;
  }
  if (argc > 1 && strcmp(argv[1], "--appimage-extract") == 0) {
    int status = extract(image, offset, "squashfs-root");
    if (status == 0) printf("squashfs-root\n");
    return status;
  }
  const char* extract_and_run_value = getenv("APPIMAGE_EXTRACT_AND_RUN");
  if (extract_and_run_value != NULL && strcmp(extract_and_run_value, "1") == 0)
    return extract_and_run(image, offset, argv);
  return mount_and_run(image, offset, argv);
}
