// The check page of `orbisfold view`: the baked model on its primitive,
// with orbit controls and front, side and top views. Everything it needs is
// inside the page: the model arrives as base64 text, the scripts are
// bundled in, nothing is fetched.
import * as THREE from 'three';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';

function decodeBase64(text) {
  const binary = atob(text.replace(/\s+/g, ''));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes.buffer;
}

const info = JSON.parse(document.getElementById('orbisfold-info').textContent);
const canvas = document.getElementById('orbisfold-canvas');
const bar = document.getElementById('orbisfold-bar');
const renderer = new THREE.WebGLRenderer({ canvas, antialias: true, preserveDrawingBuffer: true });
renderer.setPixelRatio(window.devicePixelRatio || 1);
const scene = new THREE.Scene();
scene.background = new THREE.Color(0x303030);
const camera = new THREE.OrthographicCamera(-1, 1, 1, -1, 0.01, 100);
const controls = new OrbitControls(camera, canvas);
controls.addEventListener('change', render);

let bounds = new THREE.Box3(new THREE.Vector3(-0.5, -0.5, -0.5), new THREE.Vector3(0.5, 0.5, 0.5));
let margin = 0.05;

function render() {
  renderer.render(scene, camera);
}

// Frames the model's box seen along `direction`, with `margin` of the
// canvas left free on every side. Along an axis the box is framed exactly
// (the front view then covers the canvas as the picture did); from any
// other direction its bounding sphere is.
function frame(direction, up, oblique = false) {
  const width = canvas.clientWidth || window.innerWidth;
  const height = canvas.clientHeight || window.innerHeight;
  renderer.setSize(width, height, false);
  const size = bounds.getSize(new THREE.Vector3());
  const center = bounds.getCenter(new THREE.Vector3());
  // Extent of the box across and up the screen for this view.
  const right = new THREE.Vector3().crossVectors(up, direction.clone().negate()).normalize();
  const across = Math.abs(right.x) * size.x + Math.abs(right.y) * size.y + Math.abs(right.z) * size.z;
  const along = Math.abs(up.x) * size.x + Math.abs(up.y) * size.y + Math.abs(up.z) * size.z;
  const aspect = width / height;
  const radius = size.length() / 2;
  const halfHeight = oblique ? radius / Math.min(1, aspect) / (1 - 2 * margin)
                             : Math.max(along / 2, across / 2 / aspect) / (1 - 2 * margin);
  camera.left = -halfHeight * aspect;
  camera.right = halfHeight * aspect;
  camera.top = halfHeight;
  camera.bottom = -halfHeight;
  camera.zoom = 1;
  const distance = size.length() + 1;
  camera.position.copy(center).addScaledVector(direction, distance);
  camera.up.copy(up);
  camera.near = 0.01;
  camera.far = 2 * distance + size.length();
  camera.lookAt(center);
  camera.updateProjectionMatrix();
  controls.target.copy(center);
  controls.update();
  render();
}

const views = {
  front: () => frame(new THREE.Vector3(0, 0, 1), new THREE.Vector3(0, 1, 0)),
  side: () => frame(new THREE.Vector3(1, 0, 0), new THREE.Vector3(0, 1, 0)),
  top: () => frame(new THREE.Vector3(0, 1, 0), new THREE.Vector3(0, 0, -1)),
  // From the front right and a little above: the shape at a glance.
  angle: () => frame(new THREE.Vector3(0.75, 0.45, 1).normalize(), new THREE.Vector3(0, 1, 0), true),
};

function setView(name, options = {}) {
  if (!views[name]) throw new Error('no view named ' + name);
  if (options.margin !== undefined) margin = options.margin;
  if (options.chrome !== undefined) bar.style.display = options.chrome ? '' : 'none';
  for (const button of bar.querySelectorAll('button')) {
    button.classList.toggle('active', button.dataset.view === name);
  }
  views[name]();
}

const ready = new Promise((resolve, reject) => {
  const data = decodeBase64(document.getElementById('orbisfold-model').textContent);
  new GLTFLoader().parse(
    data,
    '',
    (gltf) => {
      scene.add(gltf.scene);
      bounds = new THREE.Box3().setFromObject(gltf.scene);
      setView('front');
      resolve({ webgl2: renderer.capabilities.isWebGL2 });
    },
    (error) => reject(error),
  );
});
ready.catch((error) => {
  document.getElementById('orbisfold-label').textContent = 'The model could not be shown: ' + error;
  console.error(error);
});

for (const button of bar.querySelectorAll('button')) {
  button.addEventListener('click', () => setView(button.dataset.view));
}
window.addEventListener('resize', () => {
  const active = bar.querySelector('button.active');
  setView(active ? active.dataset.view : 'front');
});

window.orbisfoldViewer = { ready, setView, render, info };
