/*
 * Holds the fixed HTML of the generated pages, mostly as templates in which writeTemplate replaces
 * each ${name}. A page is HEADER, BODY and FOOTER in that order; HEADER opens the html, body and
 * page wrapper elements that FOOTER closes, so these two must be changed together. Each
 * placeholder needs a field of the same name in the call that fills the template. Images, styles
 * and scripts named in the text must also be in ASSETS to be written along with the pages.
 */
#pragma once

#include <string_view>

/// The fixed text of the interface documentation's pages.
namespace tsvl::reporting::templates {

/// With FOOTER_IDENTITY and the images, the place where a maker of cores puts their own identity.
inline constexpr std::string_view HEAD_CREDIT = R"html(	Interface documentation written by vigil-gen.
	Uses jQuery (MIT licence)
	and Font Awesome Free (icons CC BY 4.0, fonts SIL OFL 1.1, code MIT licence).
)html";

// Takes the place of ${identity} in FOOTER, inside a row that is already open, so each div opened
// here must also be closed here. The navigation column asks for 3 of the row's 12 units and the
// first column here for 9, which puts them side by side; the logos and the credit take 12 each.
inline constexpr std::string_view FOOTER_IDENTITY =
    R"html(							<div class="col-9 col-12-narrow">
								<section>
									<h2>About this document</h2>
									<p>These pages were generated together with the VHDL and describe exactly that configuration of the core.</p>
									<p>For questions, contact whoever supplied you with the generator.</p>
								</section>
							</div>
							<div class="col-12">
								<div class="footer_logos">
									<img src="images/footer/configure.svg" alt="configure" />
									<img src="images/footer/build.svg" alt="build" />
									<img src="images/footer/simulate.svg" alt="simulate" />
									<img src="images/footer/export.svg" alt="export" />
									<img src="images/footer/document.svg" alt="document" />
								</div>
							</div>
							<div class="col-12 credit">Uses jQuery and icons of Font Awesome Free.</div>
)html";

// The credit lands inside an HTML comment and must not contain the sequence that ends one. ${menu}
// already stands in a list, so its writer supplies only the items. interfaceDocu.css is linked
// after main.css, so its rules win where both are equally specific.
inline constexpr std::string_view HEADER = R"html(<!DOCTYPE HTML>
<!--
${credit}-->
<html>
	<head>
		<title>${title}</title>
		<meta charset="utf-8" />
		<meta name="viewport" content="width=device-width, initial-scale=1, user-scalable=no" />
		<link rel="stylesheet" href="extern/assets/css/main.css" />
		<link rel="stylesheet" href="css/interfaceDocu.css" />
		<noscript><link rel="stylesheet" href="extern/assets/css/noscript.css" /></noscript>
	</head>
	<body class="left-sidebar is-preload">
		<div id="page-wrapper">

			<!-- Header -->
				<div id="header">

					<!-- Inner -->
						<div class="inner">
							<header>
                                <h1><a href="index.html" id="logo"><img style="width:300px" src="images/logo_white.svg" alt="logo" /></a></h1>
							</header>
						</div>

					<!-- Nav -->
						<nav id="nav">
							<ul>
${menu}
							</ul>
						</nav>
				</div>
)html";

// Puts the sidebar and the article side by side, at 3 and 9 units of a row. Unlike ${menu}, the
// four sidebar placeholders do not stand in a list, so their writers bring the list element
// themselves.
inline constexpr std::string_view BODY = R"html(
			<!-- Main -->
				<div class="wrapper style1">

					<div class="container">
						<div class="row gtr-200">
							<div class="col-3 col-12-mobile" id="sidebar">
								<hr class="first" />
								<section>
									<header>
										<h3>TOC</h3>
									</header>
									<div class="sidebar_toc_container">
									${contents}
									</div>
								</section>
								<hr />
								<section>
									<header>
										<h3>List of figures</h3>
									</header>
									<div class="sidebar_low_container">
									${figures}
									</div>
								</section>
								<hr />
								<section>
									<header>
										<h3>List of waveforms</h3>
									</header>
									<div class="sidebar_low_container">
									${waveforms}
									</div>
								</section>
								<hr />
								<section>
									<header>
										<h3>List of tables</h3>
									</header>
									<div class="sidebar_lot_container">
									${tables}
									</div>
								</section>
							</div>
							<div class="col-9 col-12-mobile imp-mobile" id="content">
								<article id="main">
									<header>
										<h2><a href="#">${title}</a></h2>
									</header>
${article}
								</article>
							</div>
						</div>
					</div>
				</div>
)html";

// ${pages} takes bare list items, ${identity} whole columns of the row. jquery.min.js has to stay
// ahead of the jQuery plugins, which attach themselves to the object it defines.
inline constexpr std::string_view FOOTER = R"html(

			<!-- Footer -->
				<div id="footer">
					<div class="container">
						<div class="row">
							<div class="col-3 col-12-narrow">

								<!-- Links -->
									<section>
										<h2>Navigation</h2>
										<ul class="divided">
${pages}
										</ul>
									</section>
							</div>
${identity}						</div>
					</div>
				</div>

		</div>
		<!-- Scripts -->
			<script src="extern/assets/js/jquery.min.js"></script>
			<script src="extern/assets/js/jquery.dropotron.min.js"></script>
			<script src="extern/assets/js/jquery.scrolly.min.js"></script>
			<script src="extern/assets/js/jquery.scrollex.min.js"></script>
			<script src="extern/assets/js/browser.min.js"></script>
			<script src="extern/assets/js/breakpoints.min.js"></script>
			<script src="extern/assets/js/util.js"></script>
			<script src="extern/assets/js/main.js"></script>


	</body>
</html>
)html";

// This is report text rather than a template: it becomes part of a section and passes through
// writeText. There the marker turns into a link reading "Section 1.6", as the main page is page 1
// and the options are its sixth section. Renaming the label main_options in addMainPage alone
// would make writing the report fail.
inline constexpr std::string_view INTRODUCTION = R"html(
            For a detailed explanation of this core's functionality, its generation and what parameters are available, see the accompanying IP User Guide.
            This document only describes characteristics of the core specific to the chosen configuration such as registers, timings, etc.
            For reference, the chosen configuration options can be reviewed in <<<Section main_options>>>.
        )html";

/// The embedded resources that these templates and their stylesheets refer to.
inline constexpr const char* ASSETS[] = {
    "images/header.png",
    "images/logo_white.svg",
    "images/footer/configure.svg",
    "images/footer/build.svg",
    "images/footer/simulate.svg",
    "images/footer/export.svg",
    "images/footer/document.svg",
    "css/interfaceDocu.css",
    "extern/assets/css/fontawesome-all.min.css",
    "extern/assets/css/main.css",
    "extern/assets/css/noscript.css",
    "extern/assets/js/breakpoints.min.js",
    "extern/assets/js/browser.min.js",
    "extern/assets/js/jquery.dropotron.min.js",
    "extern/assets/js/jquery.min.js",
    "extern/assets/js/jquery.scrollex.min.js",
    "extern/assets/js/jquery.scrolly.min.js",
    "extern/assets/js/main.js",
    "extern/assets/js/util.js",
    "extern/assets/images/bg02.png",
    "extern/assets/webfonts/fa-solid-900.woff",
    "extern/assets/webfonts/fa-solid-900.woff2",
    "extern/assets/webfonts/fa-solid-900.ttf",
};

} // namespace tsvl::reporting::templates
