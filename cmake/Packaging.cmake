# Three Debian packages made by CPack from the install's components: tavlio (the app, its
# assets, menu entry, icons, metadata and manual page), tavlio-rendezvous (the server, its
# systemd unit and manual page) and tavlio-gateway (the browsers' gateway, likewise).
# scripts/package builds them from a clean tree.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavlio)
set(CPACK_PACKAGE_VENDOR "The Tavlio team")
set(TAVLIO_PACKAGE_MAINTAINER "The Tavlio team <team@tavlio.invalid>" CACHE STRING
  "Maintainer field of the Debian packages")
set(CPACK_PACKAGE_CONTACT "${TAVLIO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# A test build's programs send only to this machine: their packages say so in the version.
if(TAVLIO_LOOPBACK_ONLY)
  set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}+loopbackonly")
endif()
# Installed with DESTDIR under the prefix /usr, so that the paths filled in at install time
# (the unit's ExecStart) are the package's own and not CPack's staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tavlio tavlio-rendezvous tavlio-gateway)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_TAVLIO_PACKAGE_NAME tavlio)
set(CPACK_DEBIAN_TAVLIO_PACKAGE_SECTION games)
# The font is a link into fonts-dejavu-core (assets/CMakeLists.txt).
if(TAVLIO_SYSTEM_FONT)
  set(CPACK_DEBIAN_TAVLIO_PACKAGE_DEPENDS "fonts-dejavu-core")
endif()
set(CPACK_COMPONENT_TAVLIO_DESCRIPTION
  "free-form card table for any card game
Tavlio lays out decks of cards on a table that can be panned, zoomed and
turned, with one hand per seat along the edges of the window. Cards are
picked up, carried, stacked, flipped, shuffled, sorted and dealt by touch
or with the mouse; it knows the rules of no game. One device hosts a game
that others join over the local network or through a rendezvous server.")

set(CPACK_DEBIAN_TAVLIO-RENDEZVOUS_PACKAGE_NAME tavlio-rendezvous)
set(CPACK_DEBIAN_TAVLIO-RENDEZVOUS_PACKAGE_SECTION net)
set(CPACK_COMPONENT_TAVLIO-RENDEZVOUS_DESCRIPTION
  "rendezvous server through which Tavlio hosts are found by name
A small UDP service (port 5833): Tavlio hosts register under a name, and
players who ask for that name learn where the host is, so both sides can
talk directly. It hands out player ids and keeps its id counter in
/var/lib/tavlio-rendezvous. The package installs a hardened systemd unit;
the service is started with: systemctl enable --now tavlio-rendezvous")
set(CPACK_DEBIAN_TAVLIO-RENDEZVOUS_PACKAGE_CONTROL_EXTRA
  ${CMAKE_SOURCE_DIR}/server/debian/postinst
  ${CMAKE_SOURCE_DIR}/server/debian/prerm
  ${CMAKE_SOURCE_DIR}/server/debian/postrm)

# Each package's /usr/share/doc/PACKAGE: its README, the copyright file and the changelog
# (compressed, as Debian keeps it; -n leaves the time stamp out of the archive).
set(TAVLIO_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${TAVLIO_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh ${CMAKE_SOURCE_DIR}/cmake/debian/changelog
          ${TAVLIO_CHANGELOG_GZ}
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/debian/changelog
  COMMENT "Changelog of the packages"
  VERBATIM)
add_custom_target(tavlio_changelog ALL DEPENDS ${TAVLIO_CHANGELOG_GZ})
foreach(component tavlio tavlio-rendezvous tavlio-gateway)
  install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/copyright ${TAVLIO_CHANGELOG_GZ}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${component} COMPONENT ${component})
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavlio
  COMPONENT tavlio)
install(FILES ${CMAKE_SOURCE_DIR}/server/README.md
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavlio-rendezvous COMPONENT tavlio-rendezvous)
install(FILES ${CMAKE_SOURCE_DIR}/server/README.md
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavlio-gateway COMPONENT tavlio-gateway)

set(CPACK_DEBIAN_TAVLIO-GATEWAY_PACKAGE_NAME tavlio-gateway)
set(CPACK_DEBIAN_TAVLIO-GATEWAY_PACKAGE_SECTION net)
# lws loads its libuv support at run time, so the libraries linked do not name it.
set(CPACK_DEBIAN_TAVLIO-GATEWAY_PACKAGE_DEPENDS "libwebsockets-evlib-uv")
set(CPACK_COMPONENT_TAVLIO-GATEWAY_DESCRIPTION
  "WebSocket gateway through which Tavlio in a browser plays network games
A browser cannot send UDP: each browser holds one WebSocket to the gateway
(port 5834), which gives it a UDP socket of its own and relays its datagrams
to the rendezvous servers it is configured with and to the devices they
introduce. The package installs a hardened systemd unit; name the servers
and sites with systemctl edit tavlio-gateway, then start it with:
systemctl enable --now tavlio-gateway")
set(CPACK_DEBIAN_TAVLIO-GATEWAY_PACKAGE_CONTROL_EXTRA
  ${CMAKE_SOURCE_DIR}/server/debian-gateway/postinst
  ${CMAKE_SOURCE_DIR}/server/debian-gateway/prerm
  ${CMAKE_SOURCE_DIR}/server/debian-gateway/postrm)

include(CPack)
