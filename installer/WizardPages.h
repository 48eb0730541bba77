// The page each wizard step shows, run modally over the backdrop.
#pragma once

class WYNInstallApp;

// A step whose page this build does not have yet.
enum : int { kPageMissing = -2 };

// Runs the page of a step and answers its result (RunWizard's page callback); kPageMissing
// for a step without a page.
int RunWizardPage(WYNInstallApp& app, int step);
