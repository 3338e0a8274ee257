// The file lock of a record write, in the browser: held through the Web
// Locks API, so that two tabs take turns, and with the stored file read again
// from IndexedDB under it (page.js). The program waits for the lock as it
// waits for a frame, through ASYNCIFY.
mergeInto(LibraryManager.library, {
  __syscall_flock__deps: ['$Asyncify'],
  __syscall_flock: function (fd, operation) {
    var LOCK_UN = 8;
    if (operation & LOCK_UN) {
      Module.page.unlockStorage();
      return 0;
    }
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.lockStorage().then(function () { wakeUp(0); }, function () { wakeUp(-5); /* EIO */ });
    });
  },
});
