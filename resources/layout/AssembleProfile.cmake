# Joins the fragments of one layout profile into the profile file: each
# fragment is a whole <GKConfig> document of its own (one window's sections),
# and the profile holds all their <Config> elements in file-name order.
#   cmake -DOUTPUT=<profile.xml> -DCOPY_TO=<folder> -DFRAGMENTS=<a.xml;b.xml> -P AssembleProfile.cmake
set(_body "")
list(SORT FRAGMENTS)
foreach(_fragment IN LISTS FRAGMENTS)
  file(READ ${_fragment} _text)
  string(REGEX REPLACE "<\\?xml[^>]*\\?>" "" _text "${_text}")
  string(REGEX REPLACE "</?GKConfig>" "" _text "${_text}")
  get_filename_component(_name ${_fragment} NAME)
  string(STRIP "${_text}" _text)
  string(APPEND _body "  <!-- ${_name} -->\n  ${_text}\n")
endforeach()
file(WRITE ${OUTPUT} "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GKConfig>\n${_body}</GKConfig>\n")
file(COPY ${OUTPUT} DESTINATION ${COPY_TO})
