// Reads FBX files with three.js's FBXLoader and prints, as one JSON array on standard output,
// what it made of each: meshes, triangles, the world bounding box, NaN values found, the texture
// URLs it asked for and its warnings. Usage: node fbx-counts.mjs FILE...
import { readFileSync } from 'node:fs';
import { dirname } from 'node:path';
import { pathToFileURL } from 'node:url';

// The loader asks the DOM for an image per texture; a stand-in records the URL and never loads.
const requested = [];
globalThis.document = {
	createElementNS() {
		return {
			addEventListener() {},
			removeEventListener() {},
			set src( url ) {
				requested.push( url );
			},
		};
	},
};

const warnings = [];
console.warn = ( ...args ) => warnings.push( args.join( ' ' ) );

const THREE = await import( 'three' );
const { FBXLoader } = await import( 'three/addons/loaders/FBXLoader.js' );

function countNaN( values ) {
	let n = 0;
	for ( let i = 0; i < values.length; ++ i ) if ( Number.isNaN( values[ i ] ) ) ++ n;
	return n;
}

// NaN in the numbers of a material: colours, factors and texture transforms.
function materialNaN( material ) {
	let n = 0;
	for ( const key of Object.keys( material ) ) {
		const v = material[ key ];
		if ( typeof v === 'number' ) n += Number.isNaN( v ) ? 1 : 0;
		else if ( v && v.isColor ) n += countNaN( [ v.r, v.g, v.b ] );
		else if ( v && v.isTexture ) n += countNaN( [ v.offset.x, v.offset.y, v.repeat.x, v.repeat.y, v.rotation ] );
	}
	return n;
}

function read( file ) {
	requested.length = 0;
	warnings.length = 0;
	const result = { file };
	try {
		const bytes = readFileSync( file );
		const buffer = bytes.buffer.slice( bytes.byteOffset, bytes.byteOffset + bytes.byteLength );
		const root = new FBXLoader().parse( buffer, pathToFileURL( dirname( file ) ).href + '/' );
		root.updateMatrixWorld( true );
		let meshes = 0, triangles = 0, nan = 0;
		const box = new THREE.Box3();
		const point = new THREE.Vector3();
		root.traverse( ( object ) => {
			nan += countNaN( object.matrixWorld.elements );
			if ( ! object.isMesh ) return;
			++ meshes;
			const geometry = object.geometry;
			for ( const name of Object.keys( geometry.attributes ) ) nan += countNaN( geometry.attributes[ name ].array );
			const position = geometry.attributes.position;
			if ( position ) {
				triangles += geometry.index ? geometry.index.count / 3 : position.count / 3;
				for ( let i = 0; i < position.count; ++ i ) box.expandByPoint( point.fromBufferAttribute( position, i ).applyMatrix4( object.matrixWorld ) );
			}
			for ( const material of Array.isArray( object.material ) ? object.material : [ object.material ] ) nan += materialNaN( material );
		} );
		Object.assign( result, { meshes, triangles, nan } );
		if ( ! box.isEmpty() ) result.box = [ box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z ];
	} catch ( e ) {
		result.error = String( e && e.stack ? e.stack : e );
	}
	result.textures = [ ...requested ];
	result.warnings = [ ...warnings ];
	return result;
}

process.stdout.write( JSON.stringify( process.argv.slice( 2 ).map( read ) ) + '\n' );
