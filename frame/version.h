// The version text, shared by the version record and the Windows version resource.
#pragma once

#define VESK_NAME_TEXT "zokVQ ZT (zt)"
#define VESK_VERSION_TEXT "8.1.0 (r41664)"
