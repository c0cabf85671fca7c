# Links Qt WebEngine's runtime files into ENGINE_DIR (copies where links cannot be made).
file(MAKE_DIRECTORY ${ENGINE_DIR}/locales)
file(GLOB paks ${RESOURCES_DIR}/*.pak ${RESOURCES_DIR}/*.dat ${RESOURCES_DIR}/*.bin)
file(GLOB locale_paks ${LOCALES_DIR}/*.pak)

function(deploy source target_dir)
  get_filename_component(name ${source} NAME)
  file(REMOVE ${target_dir}/${name})
  file(CREATE_LINK ${source} ${target_dir}/${name} RESULT result COPY_ON_ERROR SYMBOLIC)
endfunction()

foreach(f ${paks} ${HELPER})
  deploy(${f} ${ENGINE_DIR})
endforeach()
foreach(f ${locale_paks})
  deploy(${f} ${ENGINE_DIR}/locales)
endforeach()
