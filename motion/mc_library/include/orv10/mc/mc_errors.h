/* The numbers that the motion library Orv10_MC reports: block errors 29200 to 29316,
 * library errors 29488 to 29499, the information number of its binding, and the block
 * numbers (FB ids) that its own services pass to the NC manager. Every number is written
 * here once; the library's sources and its tests use these names. */
#ifndef ORV10_MC_ERRORS_H
#define ORV10_MC_ERRORS_H

#ifdef __cplusplus
extern "C" {
#endif

typedef enum McErrorNumber {
  mcERR_NONE = 0,
  mcERR_AXIS_INVALID = 29200,            /* "The axis object is invalid" */
  mcERR_DRIVE_NOT_READY = 29203,         /* "Drive is not ready" */
  mcERR_PARAMETER_NUMBER = 29204,        /* "Invalid parameter number" */
  mcERR_NOT_HOMED = 29205,               /* "The axis is not homed" */
  mcERR_CONTROLLER_OFF = 29206,          /* "The controller is off" */
  mcERR_MASTER_VELOCITY = 29231,         /* "The master velocity is invalid, 0 or negative" */
  mcERR_PHASE_SHIFT_BUSY = 29276,        /* "A phase shift is already in progress" */
  mcERR_OFFSET_SHIFT_BUSY = 29277,       /* "A offset shift is already in progress" */
  mcERR_NO_MASTER_AXIS = 29280,          /* "No valid master axis defined" */
  mcERR_AXIS_CHANGED = 29208,            /* "The axis object was changed since last function block call" */
  mcERR_DRIVE_ERROR_STATE = 29209,       /* "The drive is in error state" */
  mcERR_MOVE_NOT_ALLOWED = 29207,        /* "This movement type is currently not allowed" */
  mcERR_HOMING_NOT_POSSIBLE = 29214,     /* "Homing procedure not possible" */
  mcERR_OUTSIDE_PERIOD = 29225,          /* "The target position is outside the axis period" */
  mcERR_SETUP_FAILED = 29299,            /* "Error occurred during the setup operation" */
  mcERR_PERMANENT_MEMORY = 29297,        /* "Problem with variable in permanent memory" */
  mcERR_SCALED_VALUE = 29217,            /* "Invalid input parameter" (also an input that does not scale) */
  mcERR_UNKNOWN_PLC_STATE = 29218,       /* "Unknown PLCopen axis state" */
  mcERR_PLCOPEN_VALUE = 29219,           /* "Invalid value for PLCopen parameter" */
  mcERR_DRIVE_ERROR = 29226,             /* "Drive error. Call MC_(KV_)ReadAxisError for details" */
  mcERR_PAR_LIST_OVERFLOW = 29230,       /* the axis's parameter list would overflow */
  mcERR_VLX_TYPE = 29232,                /* "Internal error: Invalid VLX resource type " */
  mcERR_VLX_NOT_AVAILABLE = 29233,       /* "VLX resources of required type not available" */
  mcERR_VLX_COUNT = 29234,               /* "Internal error: Number of requested VLX resources is not available" */
  mcERR_AXIS_TYPE = 29235,               /* "Functionality not available for the current axis type" */
  mcERR_PLC_STATE = 29238,               /* "The function block cannot be used in the current PLCopen axis state" */
  mcERR_TRIGGER_INPUT = 29237,           /* "Error in TriggerInput parameters" */
  mcERR_PROBE_WINDOW = 29246,            /* "Invalid TouchProbe window" */
  mcERR_NO_PERIOD = 29278,               /* "No period for Axis, Master, Slave or function block input defined" */
  mcERR_OUTPUT_NOT_CALCULATED = 29279,   /* "Output value cannot be calculated" */
  mcERR_MULTIPLE_COMMANDS = 29256,       /* "Multiple simultaneous commands not possible" */
  mcERR_PROBE_NOT_ENABLED = 29271,       /* "The selected function block with the type MC_TouchProbe is not enabled" */
  mcERR_NOT_ON_CAN = 29239,              /* "This functionality is not available on CAN-Bus" */
  mcERR_CYC_SIZE = 29240,                /* "The specified ParID cannot be used due to the data type size" */
  mcERR_CYC_WRONG_TYPE = 29241,          /* "Wrong data type for specified ParID" */
  mcERR_CYC_READ_FULL = 29242,           /* "Cyclic read data full" */
  mcERR_CYC_CONFIG = 29244,              /* "Internal error while configuring cyclic data " */
  mcERR_CYC_WRITE_FULL = 29264,          /* "Cyclic write data full" */
  mcERR_NETWORK_LOST = 29265,            /* "Loss of communication with the drive" */
  mcERR_MASTER_PARID_CHANGED = 29266,    /* "The MasterParID has changed since last function block call " */
  mcERR_INPUT_CHANGED = 29275,           /* "At least one input value was changed while 'Enable = TRUE'" */
  mcERR_ABORTED_BY_FB = 29268,           /* "Function block aborted by another function block" */
  mcERR_CYC_MODE = 29305,                /* "ParID cannot be read with the specified mode" */
  mcERR_CHANNEL_INVALID = 29315,         /* "Abortion of cyclic position transfer due to axis error" */
  mcERR_NO_SEND_CHANNEL = 29227,         /* "Drive unable to transmit additional master positions on network" */
  mcERR_NO_RECV_CHANNEL = 29228,         /* "This drive cannot read any more master positions from the network" */
  mcERR_SYNC_NOT_POSSIBLE = 29229,       /* "Synchronized movement not possible" */
  mcERR_MASTER_CHANNEL_USED = 29262,     /* "Master channel already in use" */
  mcERR_SLAVE_CHANNEL_USED = 29263,      /* "Slave channel already in use" */
  mcERR_GENERAL_INTERNAL = 29309,        /* "General internal error" */
  mcERR_CONTINUOUS_NOT_POSSIBLE = 29216,  /* "Continuous movement not possible" */
  mcERR_TORQUE_FB_ACTIVE = 29302,        /* "Instance of function block already active on this axis" (torque blocks) */
  mcERR_TORQUE_TIME_LIMIT = 29311,       /* "The maximum time was exceeded" */
  mcERR_NO_CAM_NAME = 29221,             /* "No cam name" */
  mcERR_DATA_ADDRESS = 29257,            /* "The specified data address is invalid" */
  mcERR_CAM_POLY_COUNT = 29300,          /* "Invalid number of polynomials in cam profile" */
  mcERR_CAM_VALUE = 29301,               /* "Unable to calculate cam profile value" */
  mcERR_CAM_INTERNAL = 29308,            /* "Internal calculation error" */
  mcERR_CAM_FIRST_POINT = 29283,         /* "Master or slave position of the first cam profile point not equal to 0" */
  mcERR_CAM_TOO_FEW_POINTS = 29284,      /* "Too few curve points" */
  mcERR_CAM_SECTION_TYPE = 29285,        /* "Invalid type for cam profile section" */
  mcERR_CAM_LAST_MODE = 29286,           /* "Invalid mode for the last cam profile point" */
  mcERR_CAM_LAST_POSITION = 29287,       /* "Invalid master or slave position for last cam profile point" */
  mcERR_CAM_NOT_MONOTONIC = 29288,       /* "Master positions are not strictly monotonic increasing" */
  mcERR_CAM_BOUNDARY = 29289,            /* "Invalid boundary parameters" */
  mcERR_CAM_TOO_MANY_POLY = 29290,       /* "Too many cam profile polynomials" */
  mcERR_CAM_TURNING_POINT = 29291,       /* "Turning point outside of cam profile section" */
  mcERR_CAM_SLAVE_IDENTICAL = 29292,     /* "Identical slave boundary positions not permitted" */
  mcERR_CAM_DOWNLOAD = 29222,            /* "Error at cam download" */
  mcERR_DATOBJ_INDEX = 29261,            /* "Invalid data object index" */
  mcERR_PAR_TABLE_DOWNLOAD = 29251,      /* "Error downloading the ORVANT parameter table" */
  mcERR_PAR_LIST_INIT = 29252,           /* "Error initializing the parameter list" */
  mcERR_PAR_SEQU_DOWNLOAD = 29253,       /* "Error downloading the parameter sequence" */
  mcERR_PAR_SEQU_INIT = 29254,           /* "Error initializing the parameter sequence" */
  mcERR_NO_DATOBJ_NAME = 29260,          /* "No data object name specified" */
  mcERR_GLOBAL_INIT = 29210,             /* "Parameter initialization (Global-init) failed" */
  mcERR_INITPAR_SAVE = 29269,            /* "Error saving NC-INIT parameter module" */
  mcERR_INITPAR_LOAD = 29270,            /* "Error loading NC-INIT parameter module" */
  mcERR_SUBJECT = 29273,                 /* "The specified 'Subject' is invalid" */
  mcERR_SUBJECT_INIT = 29274,            /* "An error has occurred while initializing the data" */
  mcERR_BRAKE_CONTROLLER_ON = 29211,     /* "Holding brake cannot be switched. The controller is on" */
  mcERR_BRAKE_TEST = 29312,              /* "Error occurred during the holding brake test" */
  mcERR_FB_ACTIVE = 29302,               /* "Instance of function block already active on this axis" */
  mcERR_INTERVAL_TOO_SMALL = 29303,      /* "The specified IntervalTime is too small" */
  mcERR_CAM_DOWNLOAD_POLY = 29267,       /* "Invalid number of cam profile polynomials" */
  mcERR_SEE_ERROR_RECORD = 29295,        /* "An error has occurred. For details, see 'ErrorRecord' output" */
  mcERR_INSTANCE_ACTIVE = 29302,         /* "Instance of function block already active on this axis" */
  mcERR_CAM_IP_MODE = 29306,             /* "Invalid interpolation mode" */
  mcERR_CAM_MASTER_PERIOD_ZERO = 29307,  /* "Master period is zero" */
  mcERR_CAM_GENERAL = 29309,             /* "General internal error" */
  mcERR_ENDLESS_POS_OVERWRITTEN = 29488, /* "Permanent variable for endless position was overwritten" */
  mcERR_AXIS_INTERNALS = 29489,          /* "Internal values in the axis structure are invalid" */
  mcERR_NOT_INITIALISED = 29490,         /* "Internal initialization error (global init)" */
  mcERR_INIT_PARID = 29491,              /* a ParID of the initialisation sequence answered with another */
  mcERR_INIT_ABORTED = 29498,            /* "ORV10_MC library: Initialization aborted" */
  mcERR_INIT_DETAILS = 29499,            /* "ORV10_MC library: Error with details in 'ASCII Data'" */
  mcINF_AXIS_ADJUSTED = 10561            /* information entry of the binding */
} McErrorNumber;

/* The NC manager's answers that the library tells apart. */
#define mcNC_BUSY            1u
#define mcNC_NO_ACTION_ENTRY 10720u
#define mcNC_INVALID_OBJECT  10721u
#define mcNC_STARTUP_ERROR   10600u
#define mcNC_NO_MANAGER      10690u

/* Block numbers of the library's own services. */
#define mcFB_INIT_FUNCTION 1u  /* the library's own initialisation */
#define mcFB_CAM_IN 23u
#define mcFB_GEAR_IN 27u
#define mcFB_PHASING 36u
#define mcFB_KV_OFFSET 58u
#define mcFB_KV_PHASING 59u
#define mcFB_GEAR_IN_POS 28u
#define mcFB_KV_OFFSET_ZONE 128u
#define mcFB_HOME 31u
#define mcFB_MOVE_ABSOLUTE 32u
#define mcFB_POWER 37u
#define mcFB_STOP 49u
#define mcFB_RESET 47u
#define mcFB_READ_STATUS 46u
#define mcFB_READ_ACTUAL_POSITION 39u
#define mcFB_READ_ACTUAL_VELOCITY 40u
#define mcFB_READ_ACTUAL_TORQUE 38u
#define mcFB_READ_PARAMETER 45u
#define mcFB_READ_BOOL_PARAMETER 42u
#define mcFB_WRITE_PARAMETER 53u
#define mcFB_WRITE_BOOL_PARAMETER 51u
#define mcFB_READ_DIGITAL_INPUT 43u
#define mcFB_READ_DIGITAL_OUTPUT 44u
#define mcFB_WRITE_DIGITAL_OUTPUT 52u
#define mcFB_SET_OVERRIDE 48u
#define mcFB_MOVE_VELOCITY_TRIGG_STOP 20u
#define mcFB_EVENT_MOVE_ABSOLUTE 61u
#define mcFB_EVENT_MOVE_ADDITIVE 62u
#define mcFB_EVENT_MOVE_VELOCITY 63u
#define mcFB_INIT_CYCLIC_READ 11u
#define mcFB_INIT_CYCLIC_WRITE 12u
#define mcFB_READ_PARID 21u
#define mcFB_WRITE_PARID 22u
#define mcFB_READ_AUT_POSITION 75u
#define mcFB_CYCLIC_READ 69u
#define mcFB_CYCLIC_WRITE 70u
#define mcFB_READ_PARID_TEXT 90u
#define mcFB_WRITE_PARID_TEXT 91u
#define mcFB_CYCLIC_READ_DATA_INFO 98u
#define mcFB_GET_PARID_INFO 107u
#define mcFB_TOUCH_PROBE 50u
#define mcFB_ABORT_TRIGGER 2u
#define mcFB_DIGITAL_CAM_SWITCH 26u
#define mcFB_KV_VELOCITY_CONTROL 95u
#define mcFB_TORQUE_CONTROL 96u
#define mcFB_KV_TORQUE_CONTROL 100u
#define mcFB_LIMIT_LOAD 133u
#define mcFB_KV_LIMIT_LOAD 134u
#define mcFB_KV_LIMIT_LOAD_CAM 135u
#define mcFB_KV_TOUCH_PROBE 60u
#define mcFB_KV_DIGITAL_CAM_SWITCH 106u

#ifdef __cplusplus
}
#endif
#endif
