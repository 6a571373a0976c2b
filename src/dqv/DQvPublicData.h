#pragma once

// The one header that a client needs. Everything lives in namespace dqv.

#include "dqv/core/constants.h"
#include "dqv/core/dataenvironment.h"
#include "dqv/core/fchangecode.h"
#include "dqv/core/fchangetype.h"
#include "dqv/core/fdatarange.h"
#include "dqv/core/fencryption.h"
#include "dqv/core/finifile.h"
#include "dqv/core/finifilemem.h"
#include "dqv/core/fmessagesubject.h"
#include "dqv/core/fstring.h"
#include "dqv/core/fsystemapi.h"
#include "dqv/core/fsystemhardware.h"
#include "dqv/core/ftesttime.h"
#include "dqv/core/funitchange.h"
#include "dqv/core/fzip.h"
#include "dqv/core/stringsplit.h"
#include "dqv/platform/base/file.h"
#include "dqv/platform/base/path.h"
#include "dqv/platform/base/trace.h"
#include "dqv/platform/ui/wnd.h"
