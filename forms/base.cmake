# Base windows of the form framework and their keyboard conventions.
target_sources(velka_forms PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/C_Global_Form5.cpp ${CMAKE_CURRENT_LIST_DIR}/C_Global_Form5.h ${CMAKE_CURRENT_LIST_DIR}/C_Global_Form5.ui
  ${CMAKE_CURRENT_LIST_DIR}/C_Form5.cpp ${CMAKE_CURRENT_LIST_DIR}/C_Form5.h ${CMAKE_CURRENT_LIST_DIR}/C_Form5.ui
  ${CMAKE_CURRENT_LIST_DIR}/C_Consult_Form5.cpp ${CMAKE_CURRENT_LIST_DIR}/C_Consult_Form5.h ${CMAKE_CURRENT_LIST_DIR}/C_Consult_Form5.ui
  ${CMAKE_CURRENT_LIST_DIR}/CreateForm.h
  ${CMAKE_CURRENT_LIST_DIR}/EnterAsTab.cpp ${CMAKE_CURRENT_LIST_DIR}/EnterAsTab.h
  ${CMAKE_CURRENT_LIST_DIR}/KeyPreview.cpp ${CMAKE_CURRENT_LIST_DIR}/KeyPreview.h
  ${CMAKE_CURRENT_LIST_DIR}/GridSource.cpp ${CMAKE_CURRENT_LIST_DIR}/GridSource.h
  ${CMAKE_CURRENT_LIST_DIR}/TitleSort.cpp ${CMAKE_CURRENT_LIST_DIR}/TitleSort.h)
target_link_libraries(velka_forms PUBLIC velka_controls)
if(TARGET velka_db)
  target_link_libraries(velka_forms PUBLIC velka_db)
endif()
