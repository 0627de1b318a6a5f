/* Every fault point of the platform (zr/sim/fault.h), one list per service. Each list
 * is an X-macro: X(name) once for each point, so the fault table, the tests and the
 * headers that describe a service's points all name the same set. A point asked for
 * or armed under a name that is not here ends the program with the name shown, so a
 * test cannot pass by misspelling a point, and a new point is declared here first. */
#ifndef ZR_SIM_FAULT_POINTS_H
#define ZR_SIM_FAULT_POINTS_H

#define ZR_FAULT_POINTS_COM(X) \
  X("com.enqueue") X("com.post") X("com.abort") X("com.dump") X("com.dumpWrite") \
  X("com.register") X("com.unregister") X("com.watch")
#define ZR_FAULT_POINTS_REGISTRY(X) X("registry.register") X("registry.unregister") X("registry.remove")
#define ZR_FAULT_POINTS_FACTORY(X) X("factory.create")
#define ZR_FAULT_POINTS_DIAG(X) X("diag.createEvent")
#define ZR_FAULT_POINTS_EVENT(X) X("event.subscribe") X("event.post") X("event.send")
#define ZR_FAULT_POINTS_CONFIG(X) \
  X("config.createConfiguration") X("config.deleteConfiguration") X("config.saveConfiguration") \
  X("config.createSection") X("config.registerCallback") X("config.openForWriting") \
  X("config.openForReading") X("config.closeSection") X("config.addRule") X("config.export") \
  X("config.openComponent") X("config.closeComponent") X("config.setProperty")
#define ZR_FAULT_POINTS_KITFOLD(X) X("kitfold.registerLibrary")
#define ZR_FAULT_POINTS_BUILDER(X) X("builder.build")
#define ZR_FAULT_POINTS_FACEPLATE(X) X("faceplate.initLibrary") X("faceplate.connect") X("faceplate.disconnect")
#define ZR_FAULT_POINTS_ALARM(X) X("alarm.create")
#define ZR_FAULT_POINTS_MESSENGER(X) X("messenger.send")
#define ZR_FAULT_POINTS_XML(X) X("xml.create") X("xml.load") X("xml.save")
#define ZR_FAULT_POINTS_PVCONFIG(X) X("pvconfig.read") X("pvconfig.write")
#define ZR_FAULT_POINTS_PVNAME(X) X("pvname.getName")
#define ZR_FAULT_POINTS_TEXT(X) X("text.getText") X("text.format")
#define ZR_FAULT_POINTS_TRANSFER(X) X("transfer.register") X("transfer.unregister")
#define ZR_FAULT_POINTS_HEAP(X) X("heap.alloc") X("sm.malloc") X("sm.tmp_alloc")
#define ZR_FAULT_POINTS_RTK(X) X("rtk.create") X("rtk.task") X("rtk.fifo") X("rtk.memory")
/* Synchronous I/O notifications, image consumers and the task-class names (zr/siosnotify.h). */
#define ZR_FAULT_POINTS_SIOS(X) \
  X("sios.tick") X("sios.subscribe") X("sios.activate") X("sios.unsubscribe") X("sios.imgalloc") \
  X("sios.imgact") X("sios.tcname") X("sios.tchandle")
#define ZR_FAULT_POINTS_TASKCLASS(X) X("taskclass.cycle") X("taskclass.maxcycle") X("taskclass.subscribe") X("cyp.create")
#define ZR_FAULT_POINTS_DT(X) X("dt.gettime")
#define ZR_FAULT_POINTS_EVENTLOG(X) X("eventlog.write")
#define ZR_FAULT_POINTS_MODULE(X) X("module.find") X("module.read") X("module.offset") \
  X("kvm.alloc") X("kvm.flush") X("kvm.free") X("kvm.install") X("kvm.checksum") X("kvm.name") X("kvm.write") X("module.ncda")
#define ZR_FAULT_POINTS_DATOBJ(X) \
  X("datobj.create") X("datobj.info") X("datobj.attach") X("datobj.read") X("datobj.write") \
  X("datobj.move") X("datobj.delete")
#define ZR_FAULT_POINTS_LOADER(X) X("loader.load") X("loader.copy")
#define ZR_FAULT_POINTS_ZRLOG(X) X("zrlog.read")
#define ZR_FAULT_POINTS_FILE(X) \
  X("file.open") X("file.create") X("file.read") X("file.write") X("file.close") X("file.delete") \
  X("file.info") X("file.rename") X("file.copy") X("file.dirinfo") X("file.dircreate") X("file.dirdelete") \
  X("file.diropen") X("file.dirread") X("file.dirclose") X("file.devlink") X("file.devunlink")
#define ZR_FAULT_POINTS_FILECORE(X) X("filecore.list")
#define ZR_FAULT_POINTS_USER(X) \
  X("user.create") X("user.delete") X("user.setpassword") X("user.authenticate") X("user.createrole") \
  X("user.deleterole") X("user.assignrole") X("user.releaserole") X("user.initlist") \
  X("user.getfirst") X("user.getnext") X("user.destroylist") X("user.getproperty") X("user.setproperty")

/* All of them. */
#define ZR_FAULT_POINTS(X) \
  ZR_FAULT_POINTS_COM(X) ZR_FAULT_POINTS_REGISTRY(X) ZR_FAULT_POINTS_FACTORY(X) ZR_FAULT_POINTS_DIAG(X) \
  ZR_FAULT_POINTS_EVENT(X) ZR_FAULT_POINTS_CONFIG(X) ZR_FAULT_POINTS_KITFOLD(X) ZR_FAULT_POINTS_BUILDER(X) ZR_FAULT_POINTS_FACEPLATE(X) \
  ZR_FAULT_POINTS_ALARM(X) ZR_FAULT_POINTS_MESSENGER(X) ZR_FAULT_POINTS_XML(X) ZR_FAULT_POINTS_PVCONFIG(X) ZR_FAULT_POINTS_PVNAME(X) \
  ZR_FAULT_POINTS_TEXT(X) ZR_FAULT_POINTS_TRANSFER(X) ZR_FAULT_POINTS_HEAP(X) ZR_FAULT_POINTS_RTK(X) \
  ZR_FAULT_POINTS_TASKCLASS(X) ZR_FAULT_POINTS_SIOS(X) ZR_FAULT_POINTS_DT(X) ZR_FAULT_POINTS_EVENTLOG(X) ZR_FAULT_POINTS_MODULE(X) \
  ZR_FAULT_POINTS_DATOBJ(X) ZR_FAULT_POINTS_LOADER(X) ZR_FAULT_POINTS_ZRLOG(X) ZR_FAULT_POINTS_FILE(X) ZR_FAULT_POINTS_FILECORE(X) ZR_FAULT_POINTS_USER(X)

#endif
