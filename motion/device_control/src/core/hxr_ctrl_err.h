/* The error numbers of the controller I/O, the holding brake, the control loop, the
 * outputs, the position controller and the encoder evaluation (answers and error FIFO
 * entries). */
#ifndef HXR_CTRL_ERR_H
#define HXR_CTRL_ERR_H

enum {
  HXR_E_CTRL_INIT = 4012,        /* Controller cannot be switched on: Init parameters missing or not valid */
  HXR_E_CTRL_LIMITS = 4010,      /* ... Both limit switches are closed */
  HXR_E_CTRL_ERROR = 4005,       /* ... Drive in error state */
  HXR_E_CTRL_MOVING = 4011,      /* Controller cannot be switched off: Movement active */
  HXR_E_LAG_STOP = 4007,         /* Lag error stop limit exceeded */
  HXR_E_MOVE_ACTIVE = 1005,
  HXR_E_STOP_RAMP = 1029,        /* Parameter cannot be written: Stop ramp active */
  HXR_E_PCTRL_OFF = 5005,        /* Start of movement not possible: Position controller inactive */
  HXR_E_BRAKE_CONFIG = 1025,     /* Value of parameter in connection with holding brake not allowed */
  HXR_E_BRAKE_MANUAL = 6027,     /* Holding brake: Manual operation not permitted */
  HXR_E_LOAD_ENCODER = 6057,     /* Position loop controller: Load encoder error */
  HXR_E_QUICKSTOP = 1011,        /* Quickstop input active */
  HXR_E_SIM_ONLY = 31260,        /* Current axis configuration only possible in simulation mode */
  HXR_E_DRIVE_MODE = 31261,      /* Change mode for servo drive adjustment not allowed */
  HXR_E_DRV_NOT_OK = 31247,      /* Drive Interface: DrvOK not set from HW Module */
  HXR_E_DRV_MODULE = 31249,      /* Drive Interface: HW Module not OK */
  HXR_E_TRIG_MODULE = 31248,     /* Trigger Interface: HW Module not OK */
  HXR_E_DIDO_MODULE = 31250,     /* Di/Do Interface: HW Module not OK */
  HXR_E_NOT_READY = 31201,       /* Di/Do Interface: Drive not ready */
  HXR_E_ENC_MODULE = 31224,      /* Encoder Interface: HW Module not OK */
  HXR_E_ENC_SIGNAL = 31221,      /* Encoder error: Cable disturbance or signal disturbance */
  HXR_E_ENC_STEP = 7033,         /* Encoder: Incremental position step too large */
  HXR_E_ENC_NONE = 31220,        /* Encoder error: Encoder not configured */
  HXR_E_NOT_SUPPORTED = 7100,    /* Parameter function not supported. (Module ?) */
  HXR_E_ENC_FUNCTION = 5039,     /* Function not possible: Encoder error */
  HXR_E_LIMITED = 36001,         /* Parameter limited to valid range */
  HXR_E_T_TOTAL = 36002          /* Total time for the position loop controller limited to prediction time */
};

#endif
