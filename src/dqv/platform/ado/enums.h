#pragma once

// The constants of the data-access objects. Their numbers are part of the interface: clients store and compare them.

namespace dqv {

enum DataTypeEnum : int {
  adEmpty = 0,
  adSmallInt = 2,
  adInteger = 3,
  adSingle = 4,
  adDouble = 5,
  adCurrency = 6,
  adDate = 7,
  adBSTR = 8,
  adBoolean = 11,
  adVariant = 12,
  adDecimal = 14,
  adTinyInt = 16,
  adUnsignedTinyInt = 17,
  adUnsignedSmallInt = 18,
  adUnsignedInt = 19,
  adBigInt = 20,
  adUnsignedBigInt = 21,
  adGUID = 72,
  adBinary = 128,
  adChar = 129,
  adWChar = 130,
  adNumeric = 131,
  adDBDate = 133,
  adDBTime = 134,
  adDBTimeStamp = 135,
  adVarChar = 200,
  adLongVarChar = 201,
  adVarWChar = 202,
  adLongVarWChar = 203,
  adVarBinary = 204,
  adLongVarBinary = 205,
};

enum ConnectModeEnum : int { adModeUnknown = 0, adModeRead = 1, adModeWrite = 2, adModeReadWrite = 3 };
enum ObjectStateEnum : int { adStateClosed = 0, adStateOpen = 1, adStateExecuting = 4 };
enum SchemaEnum : int { adSchemaColumns = 4, adSchemaTables = 20, adSchemaForeignKeys = 27, adSchemaPrimaryKeys = 28 };

/// An `options` argument is this, or a command type with any execution flags. Every call runs to its end before it
/// returns, and one without rows gives a closed record set, whatever the flags say.
inline constexpr long adOptionUnspecified = -1;
inline constexpr long adConnectUnspecified = -1;
inline constexpr long adAsyncExecute = 0x10;
inline constexpr long adExecuteNoRecords = 0x80;

enum CommandTypeEnum : int {
  adCmdUnspecified = -1,
  adCmdText = 1,
  adCmdTable = 2,
  adCmdStoredProc = 4,
  adCmdUnknown = 8,
  adCmdFile = 0x100,
  adCmdTableDirect = 0x200,
};

enum ParameterDirectionEnum : int {
  adParamUnknown = 0,
  adParamInput = 1,
  adParamOutput = 2,
  adParamInputOutput = 3,
  adParamReturnValue = 4,
};

enum CursorLocationEnum : int { adUseNone = 1, adUseServer = 2, adUseClient = 3 };

enum CursorTypeEnum : int {
  adOpenUnspecified = -1,
  adOpenForwardOnly = 0,
  adOpenKeyset = 1,
  adOpenDynamic = 2,
  adOpenStatic = 3,
};

enum LockTypeEnum : int {
  adLockUnspecified = -1,
  adLockReadOnly = 1,
  adLockPessimistic = 2,
  adLockOptimistic = 3,
  adLockBatchOptimistic = 4,
};

enum CursorOptionEnum : int {
  adHoldRecords = 0x100,
  adMovePrevious = 0x200,
  adBookmark = 0x2000,
  adApproxPosition = 0x4000,
  adUpdateBatch = 0x10000,
  adResync = 0x20000,
  adFind = 0x80000,
  adSeek = 0x400000,
  adAddNew = 0x1000400,
  adDelete = 0x1000800,
  adUpdate = 0x1008000,
};

enum AffectEnum : int { adAffectCurrent = 1, adAffectGroup = 2, adAffectAll = 3 };
enum ResyncEnum : int { adResyncUnderlyingValues = 1, adResyncAllValues = 2 };
enum PersistFormatEnum : int { adPersistADTG = 0, adPersistXML = 1 };
enum EditModeEnum : int { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2, adEditDelete = 4 };
enum SearchDirectionEnum : int { adSearchBackward = -1, adSearchForward = 1 };
enum PositionEnum : int { adPosEOF = -3, adPosBOF = -2, adPosUnknown = -1 };
enum BookmarkEnum : int { adBookmarkCurrent = 0, adBookmarkFirst = 1, adBookmarkLast = 2 };

// Flags, which are combined in a `long`.

inline constexpr long adRecNew = 0x1;
inline constexpr long adRecModified = 0x2;
inline constexpr long adRecDeleted = 0x4;
inline constexpr long adRecUnmodified = 0x8;
inline constexpr long adRecDBDeleted = 0x40000;

inline constexpr long adFldUpdatable = 0x4;
inline constexpr long adFldFixed = 0x10;
inline constexpr long adFldIsNullable = 0x20;
inline constexpr long adFldMayBeNull = 0x40;
inline constexpr long adFldLong = 0x80;
inline constexpr long adFldKeyColumn = 0x8000;

}  // namespace dqv
