# Run by `cmake --install`: writes the desktop entry for the prefix being
# installed to, since it names the installed program and the folder of Help.txt.
# Expects QUORAVEX_BINDIR, QUORAVEX_DATADIR (GNUInstallDirs values),
# QUORAVEX_TEMPLATE and QUORAVEX_STAGING (a file in the build tree).

# A relative --prefix is taken from the current folder, as by file(INSTALL).
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
foreach(kind BINDIR DATADIR)
  if(IS_ABSOLUTE "${QUORAVEX_${kind}}")
    set(full_${kind} "${QUORAVEX_${kind}}")
  else()
    set(full_${kind} "${prefix}/${QUORAVEX_${kind}}")
  endif()
endforeach()
set(program "${full_BINDIR}/quoravex")
set(help_dir "${full_DATADIR}/quoravex")

# Tabs and line breaks in the paths are not worth escaping: refuse them.
if("${program}${help_dir}" MATCHES "[\t\n\r]")
  message(FATAL_ERROR "No desktop entry can name a folder with a tab or a line break: ${CMAKE_INSTALL_PREFIX}")
endif()

# Exec: quoted when the path holds a character the Exec key reserves, with ",
# `, $ and \ escaped inside the quotes; % doubled, as it starts field codes.
set(exec "${program}")
if(exec MATCHES [=[[ "'\\><~|&;$*?#()`]]=])
  string(REGEX REPLACE [=[(["`$\\])]=] [=[\\\1]=] exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "%" "%%" exec "${exec}")
# Then both values take the string escape of a backslash.
string(REPLACE "\\" "\\\\" QUORAVEX_EXEC "${exec}")
string(REPLACE "\\" "\\\\" QUORAVEX_PATH "${help_dir}")

configure_file("${QUORAVEX_TEMPLATE}" "${QUORAVEX_STAGING}" @ONLY)
# file(INSTALL) honours DESTDIR and lists the file in the install manifest.
file(INSTALL DESTINATION "${full_DATADIR}/applications" TYPE FILE FILES "${QUORAVEX_STAGING}")
