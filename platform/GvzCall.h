// Calling convention and export macros shared by the plug-in, the kit and the hosts.
#pragma once

// Every export and every kit function uses the Windows calling convention (the callee
// removes the arguments), on Linux too, so both builds have the same ABI.
#if defined(_WIN32)
#define GVAPI __stdcall
#define GVZ_EXPORT __declspec(dllexport)
#else
#define GVAPI __attribute__((stdcall))
#define GVZ_EXPORT __attribute__((visibility("default")))
#endif

#if defined(GVZCOM_BUILD)
#define GVZCOM_API GVZ_EXPORT
#elif defined(_WIN32)
#define GVZCOM_API __declspec(dllimport)
#else
#define GVZCOM_API
#endif
