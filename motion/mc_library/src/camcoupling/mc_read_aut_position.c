/* MC_KV_ReadAutPosition (FB 75): reads the cam automat's set position (the slave's ParID
 * of slot 94) once per rising Execute through the ParID read block's engine under its own
 * FB id (the read service alone, no type request) and gives it in the slave's user
 * units, within the slave's period where it has one; Position is 0 whenever Done is
 * FALSE. The conversion is the pure McAutPositionUnits. */
#include "mc_aut_data.h"
#include "mc_axis_fields.h"
#include "mc_locks.h"
#include "mc_parid_engine.h"
#include "orv10/mc/mc_camaut.h"
#include "orv10/mc/mc_errors.h"

float McAutPositionUnits(int32_t v, int32_t period, int32_t offset, float inv_factor) {
  if (period == 0) return (float)v * inv_factor;
  const int64_t P = period < 0 ? -(int64_t)period : period;
  int64_t r = ((int64_t)v - offset) % P;
  if (r < 0) r += P;
  return (float)r * inv_factor;
}

void MC_KV_ReadAutPosition(MC_KV_ReadAutPosition_typ* p) {
  if (!p) return;
  MC_KV_ReadParID_typ* r = &p->Read;
  r->Axis = p->Axis;
  r->Execute = p->Execute;
  r->DataAddress = &p->Value;
  r->DataType = MC_PARID_TYPE_ANY;  /* the read service (265), the value as the drive gives it */
  /* the ParID of the slave's slot 94 (0 on a virtual axis, requested as it is) */
  if (p->Execute && !p->ExecuteLatch && r->state == 0) {
    const MC_OBJ* o = p->Axis && p->Axis->element ? (const MC_OBJ*)p->Axis->element->mc_obj : NULL;
    r->ParID = McAutParId(o, MC_SLOT_AUT_SET_POSITION);
  }
  p->ExecuteLatch = p->Execute;
  McReadParIdAs(r, mcFB_READ_AUT_POSITION);
  p->StoredAxis = r->lastAxis;
  p->ListTicket = r->listTicket;
  p->State = r->state;
  p->ValueAddress = (uint32_t)(uintptr_t)&p->Value;
  p->Done = r->Done;
  p->Busy = r->Busy;
  p->Error = r->Error;
  p->ErrorID = r->ErrorID;
  p->ErrorNumber = r->ErrorID;
  p->Position = 0.0f;
  if (p->Done && p->StoredAxis) {
    const MC_OBJ* o = mc_obj_of(p->StoredAxis);
    p->Position = McAutPositionUnits(p->Value, o->period, o->periodBase, o->invFactor);
  }
}
