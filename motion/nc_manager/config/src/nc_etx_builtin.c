/* The built-in English text tables of the NC manager (element "$$TqbEtxEn"): the error
 * texts with their information texts and the parameter names that the NC manager's
 * own messages use, and the descriptor tables whose keys match them position by
 * position. The parameter names and descriptors come from one source table
 * (nc_par_src.c). The index and text tables are laid out from the lists below in the same
 * format as the sections of a text module. Tests can bring further texts as text
 * modules. */
#include "nc_msg_text.h"
#include "nc_par_desc.h"
#include <string.h>

typedef struct ETX_SRC { uint16_t key; uint8_t dtype; const char* text; const char* info; } ETX_SRC;

static const ETX_SRC err_src[] = {
  {1008, 0, "Master for network coupling deactivated - Encoder error", NULL},
  {7402, 0, "Processing of parameter sequence aborted: Write error", NULL},
  {32010, 0, "Drive not responding to Read Request (is the drive in the network ?)", NULL},
  {32011, 0, "Drive not responding to Write Request (is the drive in the network ?)", NULL},
  {32020, 0, "System module data could not be read from the drive for initialization", NULL},
  {32021, 0, "System module data could not be read from the drive after download", NULL},
  {32022, 0, "Error aborting data block access before download", NULL},
  {32023, 0, "Error reading boot state before download", NULL},
  {32025, 0, "Wrong boot state after SW Reset before download", NULL},
  {32026, 0, "Error during INIT of data block write access for download", NULL},
  {32027, 0, "Error sending data segment for download", NULL},
  {32029, 0, "Response error after sending data segment for download", NULL},
  {32030, 0, "Error at command for system module burn after download", NULL},
  {32031, 0, "Error reading status for system module burn after download", NULL},
  {32032, 0, "Error while burning system module after download", NULL},
  {32033, 0, "Timeout while burning system module after download", NULL},
  {32034, 0, "Error at SW Reset before download", NULL},
  {32035, 0, "Error at SW Reset after download", NULL},
  {32036, 0, "Different system module data after download", NULL},
  {32037, 0, "Error message(s) lost because of FIFO overflow (acknowledge errors)", NULL},
  {32040, 0, "Version of INIT parameter module is not compatible to NC manager", NULL},
  {32041, 0, "The module orv10cfg does not exist", NULL},
  {32042, 0, "The module orv10cfg is not an NC data module", NULL},
  {32043, 0, "The NC module type of the module orv10cfg is invalid", NULL},
  {32044, 0, "The NC module type of the module orv10cfg cannot be read", NULL},
  {32045, 0, "The data address in module orv10cfg cannot be read", NULL},
  {32046, 6, "The data section of module orv10cfg is empty", "Number of data section"},
  {32047, 0, "A CAN node number in module orv10cfg is invalid", NULL},
  {32048, 0, "A CAN node number in module orv10cfg is used repeatedly", NULL},
  {32049, 0, "This NC action is not allowed during Trace is active", NULL},
  {32050, 0, "A Trace Data Upload is already active", NULL},
  {32069, 0, "The data address of the ORVANT parameters in module orv10cfg cannot be read", NULL},
  {32070, 0, "Drive for ORVANT parameters in module orv10cfg not found", NULL},
  {32071, 0, "The ORVANT parameters are invalid (an update of Trelvane is necessary)", NULL},
  {32076, 0, "The FIFO for messages with high priority to NC Idle Task is full", NULL},
  {32077, 0, "A POWERLINK node number in module orv10cfg is invalid", NULL},
  {32078, 0, "A POWERLINK node number in module orv10cfg is used repeatedly", NULL},
  {32085, 0, "Module orv10cfg invalid (Trelvane V2.2 or higher necessary)", NULL},
  {32086, 0, "With this variant no CAN interface is allowed in module orv10cfg", NULL},
  {32088, 0, "The INIT parameter module specified in the NC Mapping Table does not exist", NULL},
  {32089, 0, "NC-HW-ID of INIT parameter module is not compatible to NC manager", NULL},
  {32090, 0, "NC object type of INIT parameter module is not equal to NC object", NULL},
  {32091, 0, "Invalid block data in INIT parameter module (data range exceeded)", NULL},
  {32092, 0, "Error sending a command to the NC Idle Task", NULL},
  {32093, 0, "NcManCtrl is defined repeatedly with different values", NULL},
  {32094, 0, "NetworkInit is defined repeatedly for ncMANAGER with different values", NULL},
  {32098, 0, "Version of the module orv10cfg is not compatible with NC manager", NULL},
  {32099, 6, "Length of data section of module orv10cfg is too small", "Number of data section"},
  {32100, 7, "Memory for NC error text management cannot be allocated", "Status of SM_malloc()"},
  {32102, 0, "Version ID of error text module not equal to that of NC manager", NULL},
  {32103, 6, "Data section of error text module cannot be read", "Number of data section"},
  {32104, 6, "Data section of error text module is empty", "Number of data section"},
  {32105, 6, "Length of data section of error text module is too small", "Number of data section"},
  {32106, 6, "Error list of error text module not equal with that of NC manager", "First invalid error number"},
  {32107, 16, "Parameter list of error text module not equal with that of NC manager", "First invalid parameter ID"},
  {32108, 0, "The last error number of error text module is not equal to 65535", NULL},
  {32109, 0, "The last parameter ID of error text module is not equal to 65535", NULL},
  {32136, 0, "The specified NC data module does not exist", NULL},
  {32137, 0, "Data address of structure for a data block operation is zero", NULL},
  {32138, 0, "Data address zero (data structure for data block operation)", NULL},
  {32139, 0, "Data length zero (data structure for data block operation)", NULL},
  {32140, 0, "Data block operation: Data module name or data address must be zero", NULL},
  {32144, 0, "Error for an ORVANT parameter table specified in the NC Mapping Table", NULL},
  {32150, 0, "The ORVANT parameter table does not exist", NULL},
  {32151, 0, "Error initializing memory buffer for XML parser", NULL},
  {32152, 0, "No XML elements present in an ORVANT parameter table", NULL},
  {32153, 0, "The first XML element is invalid in the ORVANT parameter table", NULL},
  {32154, 0, "The ORVANT parameter table does not contain any ORVANT parameters", NULL},
  {32155, 0, "Nesting depth for ORVANT parameter groups exceeded", NULL},
  {32156, 0, "ID or type of an ORVANT parameter invalid for text conversion", NULL},
  {32158, 0, "ORVANT parameter: An attribute is not defined (ID)", NULL},
  {32159, 0, "ORVANT parameter: An attribute is not defined (Value)", NULL},
  {32161, 0, "ncNC_SYS_RESTART,ncACKNOWLEDGE is not allowed (network.init=ncFALSE)", NULL},
  {32164, 0, "The text defined with NetworkInit (global) is invalid", NULL},
  {32166, 0, "Network initialization not allowed during active network initialization", NULL},
  {32167, 0, "The text defined with NetworkInit is invalid", NULL},
  {32170, 0, "A data module name has to be entered for this data block operation", NULL},
  {32171, 0, "Index zero is not allowed (data structure for data block operation)", NULL},
  {32172, 0, "The specified data module name is not valid for a KV module", NULL},
  {32173, 0, "Memory for data module creation cannot be allocated", NULL},
  {32174, 0, "Error with installation of data module into KV module table", NULL},
  {32177, 0, "Text for parameter data too large for parameter list with text format", NULL},
  {32178, 0, "This axis is not enabled for this ORVANT (channel number too high)", NULL},
  {32179, 0, "ID or type of a parameter invalid in parameter list with text format", NULL},
  {32180, 0, "Data address of structure for a parameter list operation is zero", NULL},
  {32181, 0, "Data address zero (data structure for parameter list operation)", NULL},
  {32182, 0, "Data length zero (data structure for parameter list operation)", NULL},
  {32183, 0, "Data length invalid (data structure for parameter list operation)", NULL},
  {32184, 0, "Invalid data format in a parameter list", NULL},
  {32185, 0, "Data of a parameter in a parameter list longer than 6 bytes", NULL},
  {32188, 0, "This NC object is defined in hardware configuration and NC Mapping Table", NULL},
  {32189, 0, "Timeout for cyclic data from drive - Indications invalid (network error ?)", NULL},
  {32191, 7, "This parameter ID is reserved for the PLCopen MC library", "Command ID (0: SERVICE, 1: PAR_LIST, 2: PAR_SEQU, 3: ORV_PAR)"},
  {32192, 0, "The specified data module is not an INIT Parameter module", NULL},
  {32194, 0, "This function is not implemented for this NC object type", NULL},
  {32200, 0, "Error calling plAcycWrite() (read parameter)", NULL},
  {32201, 0, "Error calling plAcycWrite() (write parameter)", NULL},
  {32202, 0, "Error calling plAcycRead() (read parameter)", NULL},
  {32203, 0, "Error calling plAcycRead() (write parameter)", NULL},
  {32204, 0, "Timeout while reading par. via acyclic channel (is the drive in the network ?)", NULL},
  {32205, 0, "Timeout while writing par. via acyclic channel (is the drive in the network ?)", NULL},
  {32206, 0, "Cyclic channel: Read Request in spite of Wait for Response", NULL},
  {32207, 0, "Cyclic channel: Write Request in spite of Wait for Response", NULL},
  {32208, 0, "Error using plAction(DEVICE_TO_BUS_NR) (additional info in Logger)", NULL},
  {32209, 0, "Error using plAction(GET_IDENT) (additional info in Logger)", NULL},
  {32210, 7, "Wrong interface ident when calling plState() (additional info in Logger)", "Interface ident"},
  {32211, 0, "Interface not available when calling plState() (additional info in Logger)", NULL},
  {32212, 0, "Fatal interface error when calling plState() (additional info in Logger)", NULL},
  {32213, 0, "Timeout for POWERLINK interface (additional info in Logger)", NULL},
  {32214, 7, "Error calling plAcycOpen() (additional info in Logger)", "Status of plAcycOpen()"},
  {32215, 7, "Error calling plCECreate() (additional info in Logger)", "Status of plCECreate()"},
  {32216, 0, "Error using plAction(GET_IF_PAR) (additional info in Logger)", NULL},
  {32217, 0, "Broadcast channel: Error calling plAcycWrite() (read parameter)", NULL},
  {32218, 0, "Broadcast channel: Error calling plAcycWrite() (write parameter)", NULL},
  {32219, 0, "Error using plAction(GET_IF_MUXPRESCALE) (additional info in Logger)", NULL},
  {32222, 0, "Error using plAction(GET_STATIONFLAG) (additional info in Logger)", NULL},
  {32223, 7, "Error calling plGetNodeInfo() (additional info in Logger)", "Status of plGetNodeInfo()"},
  {32224, 0, "Error calling plAction(GET_PROTOCOL_VERSION) (additional info in Logger)", NULL},
  {32226, 0, "A HXR node number in module orv10cfg is invalid", NULL},
  {32227, 0, "A HXR node number in module orv10cfg is used repeatedly", NULL},
  {32229, 0, "The HXR object needed for operation of HXR axes does not exist", NULL},
  {32230, 0, "Error at initialization of HXR oder SIM object (see Logger)", NULL},
  {32231, 0, "Error at HXR configuration (see Logger)", NULL},
  {32232, 0, "The SIM object needed for ORVANT Simulation does not exist", NULL},
  {32233, 0, "NCBSL (name see logger) contains no NC system module with module type 0x4F", NULL},
  {32234, 0, "NCSYS (name see logger) contains no NC system module with module type 0x4F", NULL},
  {32236, 6, "Data address zero for parameter in parameter list", "Index of this parameter in the parameter list"},
  {32237, 0, "Channel index for ORVANT parameters in module orv10cfg is invalid", NULL},
  {32240, 0, "NC object data invalid (PV with INIT value in variable declaration ?) ", NULL},
  {32241, 0, "Data block operation: Data module name must be zero", NULL},
  {32243, 0, "Error using plAction(GET_PDO_INFO) (additional info in Logger)", NULL},
  {32244, 0, "No PDO defined in the cyclic frame for this channel: The channel is disabled", NULL},
  {32245, 0, "The Memory for operating the broadcast channel cannot be allocated", NULL},
  {32246, 0, "'Direction' of the POWERLINK broadcast channel is not 'Output'", NULL},
  {32247, 7, "Error using plAction(GET_TC_INFO) (additional info in Logger)", "Status of plAction()"},
  {32248, 0, "Invalid ORVANT parameter header in module orv10cfg (section exceeded)", NULL},
  {32249, 0, "Invalid ORVANT parameter descriptor in module orv10cfg (section exceeded)", NULL},
  {32250, 0, "ORVANT parameter in module orv10cfg: Length of parameter data too large", NULL},
  {32251, 7, "NcNetCyc: Response timeout", "Timeout [usec]"},
  {32252, 0, "NcNetCyc: Unexpected Response (invalid counter value)", NULL},
  {32253, 7, "The task class for POWERLINK output cycle trigger is invalid", "Maximum task class number"},
  {32257, 7, "Trace: The trace data of a drive are invalid (left out of the text file)", "Index of the trace data block"},
  {32258, 7, "Trace: A line of the text file is longer than the line buffer", "Line of the text file"},
  {32274, 0, "Network coupling: The broadcast channel was not configured", NULL},
  {32277, 0, "Network coupling: In the broadcast channel no more data record has place", NULL},
  {32278, 0, "ORVANT coupling: Zero as Parameter ID of the send data is not allowed", NULL},
  {32279, 0, "Service interface: Data address zero", NULL},
  {32281, 0, "Version of AegisMC lower than minimum version (see Logger)", NULL},
  {32284, 6, "Ext. coupling data: With this ZR/NC version only for TC1 with synchr. output", "Number of NC task class"},
  {32285, 0, "INIT broadcast data point: Incompatible cycle times (POWERLINK, NC task class)", NULL},
  {32286, 7, "Network coupling: Incompatible cycle times (network interfaces, NC task class)", "Extended coupling data for ORV10_MC_BROADCAST (0/1: No/Yes)"},
  {32287, 7, "Extended coupling data not possible (OutTime difference too large)", "Difference between maxOutTime and minOutTime"},
  {32288, 6, "Extended coupling data not possible (task class tolerance is not zero)", "Number of NC task class"},
  {32302, 0, "Start setup not possible: A setup operation is already active", NULL},
  {32322, 0, "Data block upload/download: The data object name is zero", NULL},
  {32323, 0, "Data block upload/download: The data block parameter ID is invalid", NULL},
  {32328, 0, "Data block upload: Length of data buffer lower than length of data block", NULL},
  {32331, 0, "Start setup not possible: The mode parameter is zero", NULL},
  {32397, 0, "NCSYS version on the target system is not compatible with NC software version", NULL},
  {32399, 0, "Manual ORVANT restart (POWER-OFF/-ON) after NCSYS download necessary", NULL},
  {32401, 0, "No data object name specified", NULL},
  {32402, 0, "The specified file cannot be opened", NULL},
  {32405, 0, "Error at reading from a file", NULL},
  {32406, 0, "The specified file cannot be created", NULL},
  {32407, 0, "Error at writing into a file", NULL},
  {32408, 0, "Error at closing a file", NULL},
  {32409, 0, "The specified file cannot be deleted", NULL},
  {32410, 0, "The data object type is invalid", NULL},
  {32415, 0, "No File Device specified", NULL},
  {32416, 0, "The Tamberlo functions do not exist (is library Tamberlo existing ?)", NULL},
  {32417, 0, "Error at writing into an NC data module", NULL},
  {32418, 0, "No XML elements present in MTC data", NULL},
  {32419, 0, "MTC data: XML elements invalid or in wrong order", NULL},
  {32420, 0, "The MTC data contain an invalid configuration", NULL},
  {32421, 0, "The MTC data contain no configuration for Multi Axes Trace", NULL},
  {32422, 0, "The MTC data contain more than one configuration for Multi Axes Trace", NULL},
  {32423, 0, "MTC data: Trigger.NcObject is invalid", NULL},
  {32424, 0, "MTC data: Trigger.Condition is invalid", NULL},
  {32425, 0, "MTC data: Channel.NcObject is invalid", NULL},
  {32426, 0, "Trace trigger: The event is invalid", NULL},
  {32427, 0, "Trace trigger: Parameter ID zero not allowed if event unequal to OFF", NULL},
  {32428, 0, "The data object format is invalid", NULL},
  {32429, 0, "MTC data: Maximum number of test data points exceeded", NULL},
  {32431, 0, "Data could not be read from NCBSL module (name see logger)", NULL},
  {32492, 0, "ORVANT Simulation: TC for cyclic PLCopen data not equal to NC Manager TC", NULL},
  {32494, 0, "OrvantSimulation=Off for one channel although activated for the other channel", NULL},
  {32495, 0, "OrvantSimulation: Different values defined for real and virtual axis", NULL},
  {32496, 0, "Error creating cyclic task for PLCopen MC (details in Logger)", NULL},
  {32497, 7, "Task class for handling of cyclic data with PLCopen in orv10cfg is invalid", "Maximum task class number"},
  {32498, 7, "PLCopen_CyclicData_TaskClass is lower than zero or higher than maximum value", "Maximum value"},
  {32499, 6, "PLCopen_CyclicData_TaskClass: Values for real and virtual axis are not equal", "Channel number of NC objects"},
  {32500, 0, "The Message FIFO already exists", NULL},
  {32501, 0, "Error creating Message FIFO", NULL},
  {32502, 0, "The Critical Section for Command Semaphore already exists", NULL},
  {32503, 0, "Error creating Critical Section for Command Semaphore", NULL},
  {32504, 0, "The NC Idle Task already exists", NULL},
  {32505, 0, "Error creating NC Idle Task", NULL},
  {32506, 7, "Error reading Taskclass Cycle Time", "Status of GetTaskclassCycleTime()"},
  {32507, 0, "Error reading Taskclass Tolerance", NULL},
  {32508, 0, "Error sending an idle time command to the NC Idle Task", NULL},
  {32509, 0, "The Critical Section for Network Command Trace already exists", NULL},
  {32510, 0, "Error creating Critical Section for Network Command Trace", NULL},
  {32513, 0, "The Critical Section for global variables already exists", NULL},
  {32514, 0, "Error creating Critical Section for global variables", NULL},
  {32515, 0, "The Critical Section for network coupling already exists", NULL},
  {32516, 0, "Error creating Critical Section for network coupling", NULL},
  {32738, 0, "Error writing into TQB Motion FIFO", NULL},
  {32739, 0, "Error creating TQB Motion FIFO (see Logger)", NULL},
  {32740, 0, "Error deleting TQB Motion FIFO (see Logger)", NULL},
  {32741, 0, "Error creating TQB Motion task (see Logger)", NULL},
  {32742, 0, "Error deleting TQB Motion task (see Logger)", NULL},
  {32743, 0, "TQB_Motion_Action: ncaction() did not return with ncOK", NULL},
  {32744, 0, "TQB_Motion_Action not allowed (still no Trace configuration loaded)", NULL},
  {32745, 0, "TQB_Motion_Action not allowed (Motion Trace already started by application)", NULL},
  {32746, 0, "TQB_Motion_Action not allowed (Motion Trace already started by TQB)", NULL},
  {32747, 0, "TQB_Motion_Action: DataAddress is zero or defined", NULL},
  {32748, 0, "TQB_Motion_Action: DataLen is zero or defined", NULL},
  {32749, 0, "TQB_Motion_Action: KvModName is too long", NULL},
  {32750, 0, "TQB_Motion_Action: KvModName is not defined", NULL},
  {32751, 0, "TQB_Motion_Action: FileName is not defined", NULL},
  {32752, 0, "TQB_Motion Action not possible: ZR function does not exist (see Logger)", NULL},
  {32753, 0, "TQB_Motion_Action: CREATE_NCOBJ_LIST must be called before this action", NULL},
  {32754, 0, "TQB_Motion_Action: The NC object type is invalid for this action", NULL},
  {32755, 0, "TQB_Motion_Action: Memory free error", NULL},
  {32756, 0, "TQB_Motion_Action: Memory alloc error", NULL},
  {32758, 0, "TQB_Motion_Action: The NC object ident is invalid for this action", NULL},
  {32759, 0, "TQB_Motion_Action: The NC object ident must be zero for this action", NULL},
  {32760, 0, "TQB_Motion_Action: Pointer of exit function arguments is zero or not defined", NULL},
  {32761, 0, "TQB_Motion_Action: Pointer of exit function is zero or not defined", NULL},
  {32762, 0, "TQB_Motion_Action: The first XML element in input data is invalid", NULL},
  {32763, 0, "TQB_Motion_Action: No XML element in input data", NULL},
  {32764, 0, "TQB_Motion_Action: Error initializing memory buffer for XML parser", NULL},
  {32765, 0, "TQB_Motion_Action: Length of XML input data is zero", NULL},
  {32766, 0, "TQB_Motion_Action: Pointer of XML input data is zero", NULL},
  {32767, 0, "TQB_Motion_Action: Invalid actionID", NULL},
  {64006, 0, "Drive did not become synchronous with network master", NULL},
  {64009, 6, "Orv10cfg contains a POWERLINK interface, for which no axis is defined", "Index of POWERLINK interface in Orv10cfg (name in Logger)"},
  {64011, 0, "Timeout for completion of encoder initialization", NULL},
  {64013, 0, "The basis initialization was aborted due to an error", NULL},
  {64014, 0, "No integral cycle time ratio between NetCyc and POWERLINK", NULL},
  {64016, 0, "Name of HXR axis configuration PV is too long (PV is not used)", NULL},
  {65535, 0, "Response error", NULL},
};

#define N_ERR (sizeof err_src / sizeof err_src[0])
#define ERR_DESC_N 256u
/* The parameter names: one per ParID of the descriptor source table, then the end key. */
#define N_PAR_MAX NC_PAR_DESC_COUNT
_Static_assert(N_ERR < ERR_DESC_N, "descriptor tables hold every key");

static uint8_t err_idx[6 + 6 * N_ERR];
static uint8_t par_idx[6 + 6 * N_PAR_MAX];
static char err_txt[24 * 1024];
static char par_txt[40 * 1024];
static uint8_t err_desc[2 + 4 * ERR_DESC_N];
static uint8_t par_desc[NC_PAR_DESC_SIZE];

const uint8_t* const etx_001_01 = err_idx;
const char* const etx_001_02 = err_txt;
const uint8_t* const etx_001_03 = par_idx;
const char* const etx_001_04 = par_txt;
const uint8_t* const nc_builtin_err_desc = err_desc;
const uint8_t* const nc_builtin_par_desc = par_desc;

static void put16(uint8_t* p, uint32_t v) { p[0] = (uint8_t)v; p[1] = (uint8_t)(v >> 8); }

/* Record i of an index table: key, offset of its text (24 bits), offset of its
 * information text behind the text (0: none). */
static uint32_t put_text(uint8_t* idx, char* txt, uint32_t txt_size, uint32_t i, uint32_t ofs, uint16_t key,
                         const char* text, const char* info) {
  uint32_t tl = (uint32_t)strlen(text) + 1u;
  uint32_t il = info ? (uint32_t)strlen(info) + 1u : 0u;
  if (ofs + tl + il > txt_size || tl > 255u) return ofs;
  uint8_t* r = idx + 6 + 6 * i;
  put16(r, key);
  r[2] = (uint8_t)ofs; r[3] = (uint8_t)(ofs >> 8); r[4] = (uint8_t)(ofs >> 16);
  r[5] = (uint8_t)(il ? tl : 0u);
  memcpy(txt + ofs, text, tl);
  if (il) memcpy(txt + ofs + tl, info, il);
  return ofs + tl + il;
}

static void put_head(uint8_t* idx, uint32_t n, uint32_t ofs) {
  put16(idx, n);
  idx[2] = (uint8_t)ofs; idx[3] = (uint8_t)(ofs >> 8); idx[4] = (uint8_t)(ofs >> 16); idx[5] = 0;
}

static void build_errors(void) {
  uint32_t ofs = 0;
  for (uint32_t i = 0; i < N_ERR; ++i)
    ofs = put_text(err_idx, err_txt, sizeof err_txt, i, ofs, err_src[i].key, err_src[i].text, err_src[i].info);
  put_head(err_idx, N_ERR, ofs);
  put16(err_desc, ERR_DESC_N);
  for (uint32_t i = 0; i < ERR_DESC_N; ++i) {
    uint8_t* d = err_desc + 2 + 4 * i;
    put16(d, i < N_ERR ? err_src[i].key : 0xFFFFu);
    d[2] = i < N_ERR ? err_src[i].dtype : 0;
    d[3] = 0;
  }
}

static void build_parameters(void) {
  uint32_t ofs = 0, n = nc_par_src_count;
  for (uint32_t i = 0; i < n; ++i)
    ofs = put_text(par_idx, par_txt, sizeof par_txt, i, ofs, nc_par_src[i].par_id, nc_par_src[i].name, NULL);
  ofs = put_text(par_idx, par_txt, sizeof par_txt, n, ofs, 0xFFFFu, "", NULL);
  put_head(par_idx, n + 1, ofs);
  nc_par_desc_build(par_desc);
}

static void build_tables(void) {
  if (err_idx[0] == 0 && err_idx[1] == 0) {
    build_parameters();
    build_errors();
  }
}

const uint8_t* nc_builtin_par_desc_table(void) {
  build_tables();
  return par_desc;
}

void nc_etx_register_builtin(NC_MSG_CTX* ctx) {
  static NC_ETX_ELE ele;
  build_tables();
  if (!ctx->err_desc) ctx->err_desc = err_desc;
  if (!ctx->par_desc) ctx->par_desc = par_desc;
  if (!ctx->fb) ctx->fb = &mc_fb_info_bin_dat;
  for (NC_ETX_ELE* e = ctx->etx_head; e; e = e->next)
    if (e == &ele) return;
  memset(&ele, 0, sizeof ele);
  strcpy(ele.name, "$$TqbEtxEn");
  ele.err_idx = err_idx;
  ele.err_txt = err_txt;
  ele.err_cnt = (uint16_t)N_ERR;
  ele.par_idx = par_idx;
  ele.par_txt = par_txt;
  ele.par_cnt = (uint16_t)(nc_par_src_count + 1u);
  ele.next = ctx->etx_head;
  ctx->etx_head = &ele;
}
