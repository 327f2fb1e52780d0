// Counts what a thread calls of the heap and of the calls that may wait, while that thread has asked for it
// (mivo_calls_begin, mivo_calls_end). Preloaded (LD_PRELOAD), these definitions come before libc's and libstdc++'s
// for every library of the process, a plug-in that the program loads later among them. Each call goes on to the
// next definition; one made inside another counted call (libstdc++'s operator new calling malloc) is not counted.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#pragma GCC visibility push(default)

// Indexes both counts and callNames, and numCallKinds is the length of each. A kind can stand for
// several functions: posix_memalign, aligned_alloc and memalign all count as callAlignedAlloc, and
// the timed, try and clock forms count under their plain call's kind.
enum CallKind
{
    callMalloc,
    callCalloc,
    callRealloc,
    callAlignedAlloc,
    callFree,
    callNew,
    callDelete,
    callMutexLock,
    callMutexTrylock,
    callRwlockRdlock,
    callRwlockWrlock,
    callCondWait,
    callCondTimedwait,
    callSemWait,
    callFutex,
    numCallKinds
};

// Designated initializers keep each name at its kind's index whatever order the enum takes.
static const char* const callNames[numCallKinds] = {
    [callMalloc] = "malloc",
    [callCalloc] = "calloc",
    [callRealloc] = "realloc",
    [callAlignedAlloc] = "aligned_alloc",
    [callFree] = "free",
    [callNew] = "new",
    [callDelete] = "delete",
    [callMutexLock] = "pthread_mutex_lock",
    [callMutexTrylock] = "pthread_mutex_trylock",
    [callRwlockRdlock] = "pthread_rwlock_rdlock",
    [callRwlockWrlock] = "pthread_rwlock_wrlock",
    [callCondWait] = "pthread_cond_wait",
    [callCondTimedwait] = "pthread_cond_timedwait",
    [callSemWait] = "sem_wait",
    [callFutex] = "futex",
};

// Initial-exec: a preloaded library's thread-locals live in the static TLS block, which no allocation sets up.
#define THREAD_STATE static __thread __attribute__ ((tls_model ("initial-exec")))

// Nonzero from mivo_calls_begin to mivo_calls_end on this thread only, so calls made by other
// threads are never counted.
THREAD_STATE int counting;
// How many wrappers are active on this thread. Only a call made at depth 0 is counted, so a call
// that one wrapper makes into another is not counted twice.
THREAD_STATE int depth;
// Nonzero while findNext is inside dlsym or dlvsym. While it is set, malloc, calloc and realloc
// hand out arena memory and never look up libc's definitions.
THREAD_STATE int resolving;
THREAD_STATE unsigned long counts[numCallKinds];

// Clearing the counts makes each begin/end pair report only its own calls. Calling begin again
// before end starts the counts over.
void mivo_calls_begin (void)
{
    memset (counts, 0, sizeof (counts));
    counting = 1;
}

// Copies at most capacity entries but always returns numCallKinds, so a caller can tell the result
// was cut short. For example, a capacity of 4 fills only the first four kinds (malloc through
// aligned_alloc) and returns 15. The names point into the static table.
int mivo_calls_end (const char** names, unsigned long* countsOut, int capacity)
{
    counting = 0;

    for (int i = 0; i < numCallKinds && i < capacity; ++i)
    {
        names[i] = callNames[i];
        countsOut[i] = counts[i];
    }

    return numCallKinds;
}

// Depth goes up even for an uncounted call, so the calls it makes are hidden as well. The returned
// depth only gives the cleanup attribute a variable to hang on.
static int enter (int kind, int counted)
{
    if (counting && depth == 0 && counted)
        ++counts[kind];

    return ++depth;
}

// The cleanup attribute passes a pointer to the variable; only the drop in depth matters here.
static void leave (int* unused)
{
    (void) unused;
    --depth;
}

// Held for the whole call, left again when an exception (std::bad_alloc) passes through.
#define COUNT_IF(kind, condition) __attribute__ ((cleanup (leave))) int counted_ = enter (kind, condition)
#define COUNT(kind) COUNT_IF (kind, 1)

// Reports through write on descriptor 2, which needs no heap and so cannot call back into these
// wrappers. There is no definition to fall back on, so the process aborts.
static void fail (const char* name)
{
    static const char message[] = "call counter: no next definition of ";
    (void) ! write (2, message, sizeof (message) - 1);
    (void) ! write (2, name, strlen (name));
    (void) ! write (2, "\n", 1);
    abort();
}

// Caches the result in the slot of each call site. The acquire load pairs with the release store,
// so a thread that sees a non-null pointer also sees a finished one. Two threads racing here both
// look the symbol up and store the same result.
static void* findNext (void** slot, const char* name, const char* version)
{
    void* function = __atomic_load_n (slot, __ATOMIC_ACQUIRE);

    if (function != NULL)
        return function;

    // dlsym allocates; what it asks for meanwhile comes from the bootstrap arena below.
    ++resolving;
    // RTLD_NEXT searches only the objects loaded after this one, so the lookup finds libc's or
    // libstdc++'s definition rather than this file's.
    function = version != NULL ? dlvsym (RTLD_NEXT, name, version) : dlsym (RTLD_NEXT, name);
    --resolving;

    if (function == NULL)
        fail (name);

    __atomic_store_n (slot, function, __ATOMIC_RELEASE);
    return function;
}

// The definition after this one: NEXT (type, name) for libc's, NEXT_VERSION for a symbol that libc also keeps in an
// older version (the condition variables of before glibc 2.3.2, which dlsym may hand out instead).
#define NEXT(type, name) NEXT_VERSION (type, name, NULL)
// A GNU statement expression with its own static slot at each expansion, so every call site looks
// its symbol up once. realloc's use of malloc, for instance, has a slot separate from malloc's.
#define NEXT_VERSION(type, name, version)                                                                              \
    ({                                                                                                                 \
        static void* slot_;                                                                                            \
        (type) findNext (&slot_, name, version);                                                                       \
    })

//==============================================================================
// What dlsym allocates before malloc is known. Never freed or reused, so it starts zeroed, as calloc's must.
static _Alignas(16) char arena[16384];
// Bumped atomically, so two threads inside dlsym at once get disjoint blocks. It never goes down.
static size_t arenaUsed;

// NULL lies outside the arena, so free (NULL) and realloc (NULL, n) take their ordinary paths.
static int isFromArena (const void* p)
{
    return (const char*) p >= arena && (const char*) p < arena + sizeof (arena);
}

// A 16-byte header before each block holds the requested size, and the payload is rounded up to a
// multiple of 16, so every returned pointer stays 16-aligned. For example, size 20 takes 16 + 32 =
// 48 bytes, and the caller gets the address 16 bytes past the reserved offset.
static void* allocateFromArena (size_t size)
{
    const size_t header = 16, total = header + ((size + 15) & ~(size_t) 15);
    const size_t offset = __atomic_fetch_add (&arenaUsed, total, __ATOMIC_RELAXED);

    // The fetch-add has already reserved the space, so once the arena overflows, every later
    // request fails as well.
    if (offset + total > sizeof (arena))
        return NULL;

    memcpy (arena + offset, &size, sizeof (size));
    return arena + offset + header;
}

// Returns the size as it was requested, before rounding, so realloc copies no more than the caller
// wrote.
static size_t sizeFromArena (const void* p)
{
    size_t size;
    memcpy (&size, (const char*) p - 16, sizeof (size));
    return size;
}

typedef void* (*MallocFunction) (size_t);
typedef void* (*CallocFunction) (size_t, size_t);
typedef void* (*ReallocFunction) (void*, size_t);
typedef void (*FreeFunction) (void*);

// The arena check comes before COUNT and NEXT, so dlsym's own allocations are never counted. It
// also keeps NEXT from starting a second lookup while the first is still running.
void* malloc (size_t size)
{
    if (resolving)
        return allocateFromArena (size);

    COUNT (callMalloc);
    return NEXT (MallocFunction, "malloc") (size);
}

void* calloc (size_t count, size_t size)
{
    if (resolving)
        return size != 0 && count > SIZE_MAX / size ? NULL : allocateFromArena (count * size);

    COUNT (callCalloc);
    return NEXT (CallocFunction, "calloc") (count, size);
}

void* realloc (void* p, size_t size)
{
    // libc's realloc cannot take an arena block, so the data moves to libc's malloc. That call
    // goes straight through NEXT, so it is not counted. While a lookup is running, realloc (NULL,
    // n) acts as an arena malloc. For example, an old size of 20 and a new size of 8 copy 8 bytes.
    // The arena block stays where it is.
    if (isFromArena (p) || (resolving && p == NULL))
    {
        void* moved = resolving ? allocateFromArena (size) : NEXT (MallocFunction, "malloc") (size);
        const size_t old = p != NULL ? sizeFromArena (p) : 0;

        if (moved != NULL && old != 0)
            memcpy (moved, p, old < size ? old : size);

        return moved;
    }

    COUNT (callRealloc);
    return NEXT (ReallocFunction, "realloc") (p, size);
}

// free (NULL) touches no heap.
void free (void* p)
{
    // An arena block is simply dropped here, because libc's free cannot take it.
    if (isFromArena (p))
        return;

    COUNT_IF (callFree, p != NULL);
    NEXT (FreeFunction, "free") (p);
}

// posix_memalign, aligned_alloc and memalign all count under the one kind, callAlignedAlloc.
int posix_memalign (void** p, size_t alignment, size_t size)
{
    COUNT (callAlignedAlloc);
    return NEXT (int (*) (void**, size_t, size_t), "posix_memalign") (p, alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    COUNT (callAlignedAlloc);
    return NEXT (void* (*) (size_t, size_t), "aligned_alloc") (alignment, size);
}

void* memalign (size_t alignment, size_t size)
{
    COUNT (callAlignedAlloc);
    return NEXT (void* (*) (size_t, size_t), "memalign") (alignment, size);
}

//==============================================================================
// C++'s operators, by their mangled names: the plug-in module calls libstdc++'s through the dynamic linker.
typedef void* (*NewFunction) (size_t);
// A const void* stands in for the nothrow_t reference, and a size_t for align_val_t, whose
// underlying type is size_t. At the call these are passed the same way.
typedef void* (*NewNothrowFunction) (size_t, const void*);
typedef void* (*NewAlignedFunction) (size_t, size_t);
typedef void* (*NewAlignedNothrowFunction) (size_t, size_t, const void*);
typedef void (*DeleteFunction) (void*);
typedef void (*DeleteSizedFunction) (void*, size_t);
typedef void (*DeleteNothrowFunction) (void*, const void*);
typedef void (*DeleteSizedAlignedFunction) (void*, size_t, size_t);
typedef void (*DeleteAlignedNothrowFunction) (void*, size_t, const void*);

// The stringised name is the mangled symbol to look up, so the wrapper and the next definition
// share one name.
#define DEFINE_NEW(name, type, parameters, arguments)                                                                  \
    void* name parameters                                                                                              \
    {                                                                                                                  \
        COUNT (callNew);                                                                                               \
        return NEXT (type, #name) arguments;                                                                           \
    }

// Deleting a null pointer is not counted, as with free. The parameter list must name the pointer p
// for COUNT_IF to see it.
#define DEFINE_DELETE(name, type, parameters, arguments)                                                               \
    void name parameters                                                                                               \
    {                                                                                                                  \
        COUNT_IF (callDelete, p != NULL);                                                                              \
        NEXT (type, #name) arguments;                                                                                  \
    }

// The m in these names is the mangling of unsigned long, which is size_t on 64-bit Linux.
DEFINE_NEW (_Znwm, NewFunction, (size_t size), (size))
DEFINE_NEW (_Znam, NewFunction, (size_t size), (size))
DEFINE_NEW (_ZnwmRKSt9nothrow_t, NewNothrowFunction, (size_t size, const void* tag), (size, tag))
DEFINE_NEW (_ZnamRKSt9nothrow_t, NewNothrowFunction, (size_t size, const void* tag), (size, tag))
DEFINE_NEW (_ZnwmSt11align_val_t, NewAlignedFunction, (size_t size, size_t alignment), (size, alignment))
DEFINE_NEW (_ZnamSt11align_val_t, NewAlignedFunction, (size_t size, size_t alignment), (size, alignment))
DEFINE_NEW (_ZnwmSt11align_val_tRKSt9nothrow_t, NewAlignedNothrowFunction,
            (size_t size, size_t alignment, const void* tag), (size, alignment, tag))
DEFINE_NEW (_ZnamSt11align_val_tRKSt9nothrow_t, NewAlignedNothrowFunction,
            (size_t size, size_t alignment, const void* tag), (size, alignment, tag))

DEFINE_DELETE (_ZdlPv, DeleteFunction, (void* p), (p))
DEFINE_DELETE (_ZdaPv, DeleteFunction, (void* p), (p))
DEFINE_DELETE (_ZdlPvm, DeleteSizedFunction, (void* p, size_t size), (p, size))
DEFINE_DELETE (_ZdaPvm, DeleteSizedFunction, (void* p, size_t size), (p, size))
DEFINE_DELETE (_ZdlPvRKSt9nothrow_t, DeleteNothrowFunction, (void* p, const void* tag), (p, tag))
DEFINE_DELETE (_ZdaPvRKSt9nothrow_t, DeleteNothrowFunction, (void* p, const void* tag), (p, tag))
DEFINE_DELETE (_ZdlPvSt11align_val_t, DeleteSizedFunction, (void* p, size_t alignment), (p, alignment))
DEFINE_DELETE (_ZdaPvSt11align_val_t, DeleteSizedFunction, (void* p, size_t alignment), (p, alignment))
DEFINE_DELETE (_ZdlPvmSt11align_val_t, DeleteSizedAlignedFunction, (void* p, size_t size, size_t alignment),
               (p, size, alignment))
DEFINE_DELETE (_ZdaPvmSt11align_val_t, DeleteSizedAlignedFunction, (void* p, size_t size, size_t alignment),
               (p, size, alignment))
DEFINE_DELETE (_ZdlPvSt11align_val_tRKSt9nothrow_t, DeleteAlignedNothrowFunction,
               (void* p, size_t alignment, const void* tag), (p, alignment, tag))
DEFINE_DELETE (_ZdaPvSt11align_val_tRKSt9nothrow_t, DeleteAlignedNothrowFunction,
               (void* p, size_t alignment, const void* tag), (p, alignment, tag))

//==============================================================================
// The calls that may wait for another thread. Timed and clock forms count with their plain ones.
#define DEFINE_WAIT(kind, name, version, parameters, arguments)                                                        \
    int name parameters                                                                                                \
    {                                                                                                                  \
        COUNT (kind);                                                                                                  \
        return NEXT_VERSION (int (*) parameters, #name, version) arguments;                                            \
    }

DEFINE_WAIT (callMutexLock, pthread_mutex_lock, NULL, (pthread_mutex_t * m), (m))
DEFINE_WAIT (callMutexLock, pthread_mutex_timedlock, NULL, (pthread_mutex_t * m, const struct timespec* t), (m, t))
DEFINE_WAIT (callMutexLock, pthread_mutex_clocklock, NULL, (pthread_mutex_t * m, clockid_t c, const struct timespec* t),
             (m, c, t))
DEFINE_WAIT (callMutexTrylock, pthread_mutex_trylock, NULL, (pthread_mutex_t * m), (m))

DEFINE_WAIT (callRwlockRdlock, pthread_rwlock_rdlock, NULL, (pthread_rwlock_t * l), (l))
DEFINE_WAIT (callRwlockRdlock, pthread_rwlock_tryrdlock, NULL, (pthread_rwlock_t * l), (l))
DEFINE_WAIT (callRwlockRdlock, pthread_rwlock_timedrdlock, NULL, (pthread_rwlock_t * l, const struct timespec* t),
             (l, t))
DEFINE_WAIT (callRwlockRdlock, pthread_rwlock_clockrdlock, NULL,
             (pthread_rwlock_t * l, clockid_t c, const struct timespec* t), (l, c, t))
DEFINE_WAIT (callRwlockWrlock, pthread_rwlock_wrlock, NULL, (pthread_rwlock_t * l), (l))
DEFINE_WAIT (callRwlockWrlock, pthread_rwlock_trywrlock, NULL, (pthread_rwlock_t * l), (l))
DEFINE_WAIT (callRwlockWrlock, pthread_rwlock_timedwrlock, NULL, (pthread_rwlock_t * l, const struct timespec* t),
             (l, t))
DEFINE_WAIT (callRwlockWrlock, pthread_rwlock_clockwrlock, NULL,
             (pthread_rwlock_t * l, clockid_t c, const struct timespec* t), (l, c, t))

DEFINE_WAIT (callCondWait, pthread_cond_wait, "GLIBC_2.3.2", (pthread_cond_t * c, pthread_mutex_t* m), (c, m))
DEFINE_WAIT (callCondTimedwait, pthread_cond_timedwait, "GLIBC_2.3.2",
             (pthread_cond_t * c, pthread_mutex_t* m, const struct timespec* t), (c, m, t))
DEFINE_WAIT (callCondTimedwait, pthread_cond_clockwait, NULL,
             (pthread_cond_t * c, pthread_mutex_t* m, clockid_t clock, const struct timespec* t), (c, m, clock, t))

DEFINE_WAIT (callSemWait, sem_wait, NULL, (sem_t * s), (s))
DEFINE_WAIT (callSemWait, sem_trywait, NULL, (sem_t * s), (s))
DEFINE_WAIT (callSemWait, sem_timedwait, NULL, (sem_t * s, const struct timespec* t), (s, t))
DEFINE_WAIT (callSemWait, sem_clockwait, NULL, (sem_t * s, clockid_t c, const struct timespec* t), (s, c, t))

// What waits on an address without a library's lock (std::atomic::wait, std::counting_semaphore, hand-made
// locks) calls the futex system call itself. syscall's arguments are machine words; it takes at most six.
long syscall (long number, ...)
{
    va_list list;
    va_start (list, number);
    long a[6];

    for (int i = 0; i < 6; ++i)
        a[i] = va_arg (list, long);

    va_end (list);
    // Only futex calls are counted. Any other system call still raises the depth, so what it calls
    // underneath is not counted either.
    COUNT_IF (callFutex, number == SYS_futex);
    // All six words go to the next definition as longs, matching the variadic type it is called
    // through.
    return NEXT (long (*) (long, ...), "syscall") (number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

#pragma GCC visibility pop
